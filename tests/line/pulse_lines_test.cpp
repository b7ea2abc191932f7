// SPDX-License-Identifier: GPL-3.0-or-later
// The lines during a reset pulse, for each choice of lines and level, from
// each standing state of the toggles.
#include "line/pulse_lines.h"

#include <gtest/gtest.h>

namespace {

using platform::ModemLines;
using settings::LineControlOptions;

TEST(PulseLinesTest, ThePulsesLinesTakeItsLevelAndTheOthersStand) {
  struct Case {
    int pulseLines;
    int asserts;
    ModemLines standing;
    ModemLines during;
  };
  const Case cases[] = {
      // The first setting: RTS asserted, DTR as it stands (an ESP32's EN low).
      {settings::kPulseRts, 1, {false, false}, {false, true}},
      {settings::kPulseRts, 1, {true, false}, {true, true}},
      {settings::kPulseDtr, 1, {false, false}, {true, false}},
      {settings::kPulseDtr, 0, {true, true}, {false, true}},
      {settings::kPulseBoth, 1, {false, false}, {true, true}},
      {settings::kPulseBoth, 0, {true, true}, {false, false}},
      {settings::kPulseBoth, 0, {true, false}, {false, false}},
  };
  for (const Case& c : cases) {
    LineControlOptions options;
    options.pulseLines = c.pulseLines;
    options.pulseAsserts = c.asserts;
    EXPECT_EQ(line::PulseLines(c.standing, options), c.during)
        << c.pulseLines << c.asserts << c.standing.dtr << c.standing.rts;
  }
  // The first settings are the auto-reset circuits': RTS asserted, 100 ms.
  const LineControlOptions first;
  EXPECT_EQ(line::PulseLines(line::StandingLines(first), first), (ModemLines{false, true}));
  EXPECT_EQ(first.pulseMs, 100);
  EXPECT_EQ(first.breakMs, 250);
}

}  // namespace
