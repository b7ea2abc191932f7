// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/line_control_keys.h"

#include <algorithm>
#include <string>

#include "platform/serial/line_settings.h"
#include "settings/value_text.h"

namespace settings {

namespace {

// One row per setting: its key, the member it fills and the range accepted on reading. Reading,
// the stored check and writing all walk this table, so a new row reaches all three.
struct KeyRow {
  std::u16string_view key;
  int LineControlOptions::*field;
  int min;
  int max;
};

constexpr KeyRow kKeys[] = {
    {u"CUSTOM_BAUD", &LineControlOptions::customBaud, platform::kMinBaudRate,
     platform::kMaxBaudRate},
    {u"FLOW_CONTROL", &LineControlOptions::flowControl, 0, 2},
    {u"DTR", &LineControlOptions::dtr, 0, 1},
    {u"RTS", &LineControlOptions::rts, 0, 1},
    {u"KEEP_LINES_ON_CLOSE", &LineControlOptions::keepLinesOnClose, 0, 1},
    {u"PULSE_LINES", &LineControlOptions::pulseLines, kPulseDtr, kPulseBoth},
    {u"PULSE_ASSERTS", &LineControlOptions::pulseAsserts, 0, 1},
    {u"PULSE_MS", &LineControlOptions::pulseMs, kMinPulseMs, kMaxPulseMs},
    {u"BREAK_MS", &LineControlOptions::breakMs, kMinPulseMs, kMaxPulseMs},
    {u"SHOW_STRIP", &LineControlOptions::stripShown, 0, 1},
};

constexpr std::u16string_view kMissing = u"\x01";  // no key holds this

}  // namespace

LineControlOptions ReadLineControlOptions(const ProfileReader& read) {
  LineControlOptions options;
  for (const KeyRow& row : kKeys) {
    const std::u16string text = read(kLineControlSection, row.key, kMissing);
    // Nine digits at most keep the number at or below 999999999, which fits a 32-bit int. The
    // marker is not a digit, so a missing key is skipped here too and its default stays.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      continue;
    }
    const int number = ReadNumber(text);
    // An out-of-range number is dropped, not clamped: FLOW_CONTROL=3 leaves 0. A CUSTOM_BAUD of 0
    // comes back as 0 whatever its range, as that is the default.
    if (number >= row.min && number <= row.max) options.*row.field = number;
  }
  return options;
}

bool LineControlStored(const ProfileReader& read) {
  return std::any_of(std::begin(kKeys), std::end(kKeys), [&read](const KeyRow& row) {
    return read(kLineControlSection, row.key, kMissing) != kMissing;
  });
}

std::vector<ProfileWrite> LineControlWrites(const LineControlOptions& options, bool stored) {
  // Once one setting differs, every key is written, defaults included.
  if (!stored && options == LineControlOptions{}) return {};
  std::vector<ProfileWrite> writes;
  for (const KeyRow& row : kKeys) {
    writes.push_back({std::u16string(kLineControlSection), std::u16string(row.key),
                      FormatNumber(NumberFormat::kDecimal, options.*row.field)});
  }
  return writes;
}

}  // namespace settings
