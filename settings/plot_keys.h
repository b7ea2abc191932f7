// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plot window's state, kept in a section of our own ([PLOT]) that is
// written only once it has left the first state: whether the window is
// open, the window length, autoscale or the fixed Y range, the X axis, and
// the series not shown. A key missing or holding no value the option knows
// leaves that option as at first.
#include <string_view>
#include <vector>

#include "plot/plot_options.h"
#include "settings/settings_file.h"

namespace settings {

inline constexpr std::u16string_view kPlotSection = u"PLOT";

plot::PlotOptions ReadPlotOptions(const ProfileReader& read);
// The writes that keep `options`: none while they are as at first, unless
// the file already holds the section (`stored`).
std::vector<ProfileWrite> PlotWrites(const plot::PlotOptions& options, bool stored);
// Whether the file read by `read` holds any of the section's keys.
bool PlotStored(const ProfileReader& read);

}  // namespace settings
