// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines during a reset pulse: the pulse's lines at its level, the
// others as they stand. Both change in one request, since a board's reset
// circuit acts when DTR and RTS differ even for a moment.
#include "platform/serial/line_control.h"
#include "settings/line_control_keys.h"

namespace line {

platform::ModemLines PulseLines(platform::ModemLines standing,
                                const settings::LineControlOptions& options);

// The lines the strip's toggles ask for.
platform::ModemLines StandingLines(const settings::LineControlOptions& options);

}  // namespace line
