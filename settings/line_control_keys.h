// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line strip's settings (flow control, the lines after opening, the
// reset pulse and the break, a typed baud rate), kept in a section of our
// own that a copy of the file on Windows ignores. Every key falls back to
// the window's first behaviour when it is missing or out of range, and the
// section is written only once a setting has left that behaviour.
#include <string_view>
#include <vector>

#include "settings/settings_file.h"

namespace settings {

// The lines a reset pulse moves.
enum PulseLines : int { kPulseDtr = 0, kPulseRts = 1, kPulseBoth = 2 };

struct LineControlOptions {
  int customBaud = 0;   // a typed rate used instead of the list's; 0: none
  int flowControl = 0;  // platform::SerialFlowControl: 0 none, 1 RTS/CTS, 2 XON/XOFF
  // DTR and RTS after opening (1: asserted). Both off: held low, as at first.
  int dtr = 0;
  int rts = 0;
  int keepLinesOnClose = 0;  // 1: closing leaves DTR and RTS as they are
  int pulseLines = kPulseRts;
  int pulseAsserts = 1;  // 1: the pulse asserts its lines, 0: it releases them
  int pulseMs = 100;
  int breakMs = 250;
  int stripShown = 1;

  bool operator==(const LineControlOptions&) const = default;
};

inline constexpr std::u16string_view kLineControlSection = u"LINE_CONTROL";
inline constexpr int kMinPulseMs = 1;
inline constexpr int kMaxPulseMs = 10000;

LineControlOptions ReadLineControlOptions(const ProfileReader& read);
// The writes that keep `options`: none while every setting is as at first,
// unless the file already holds the section (`stored`), whose keys then
// follow the settings back.
std::vector<ProfileWrite> LineControlWrites(const LineControlOptions& options, bool stored);
bool LineControlStored(const ProfileReader& read);

}  // namespace settings
