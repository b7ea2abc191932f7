// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/pulse_lines.h"

namespace line {

// Turns options into DTR and RTS levels. Testing by inequality lets any other choice move both
// lines: standing DTR on and RTS off, a clearing pulse on DTR gives both off.
platform::ModemLines PulseLines(platform::ModemLines standing,
                                const settings::LineControlOptions& options) {
  const bool level = options.pulseAsserts != 0;
  platform::ModemLines pulse = standing;
  if (options.pulseLines != settings::kPulseRts) pulse.dtr = level;
  if (options.pulseLines != settings::kPulseDtr) pulse.rts = level;
  return pulse;
}

platform::ModemLines StandingLines(const settings::LineControlOptions& options) {
  return {options.dtr != 0, options.rts != 0};
}

}  // namespace line
