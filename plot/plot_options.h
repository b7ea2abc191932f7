// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the plot window keeps across runs (the settings file's PLOT section),
// and the CSV form of what the store holds.
#include <cstddef>
#include <string>
#include <vector>

#include "plot/series_store.h"

namespace plot {

enum class XAxis { kSample, kSeconds };

struct PlotOptions {
  bool open = false;
  std::size_t windowLength = 1000;
  bool autoscale = true;
  double yMin = 0;  // the fixed Y range, used without autoscale
  double yMax = 100;
  XAxis xAxis = XAxis::kSample;
  std::vector<std::u16string> hidden;  // names of the series not drawn

  bool operator==(const PlotOptions&) const = default;
};

// The shortest text that reads back as `value` ("12.5", "1e+30").
std::string FormatValue(double value);

// A header "sample,seconds,<name>..." and a row per sample any series holds,
// oldest first; a series without a value at that sample leaves its cell
// empty. UTF-8, LF line ends; a name with a quote or a separator is quoted.
std::string StoreCsv(const SeriesStore& store);

}  // namespace plot
