// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/line_template.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace send {
namespace {

// `value` read as unsigned and printed with `format`, keeping the first
// `width` characters: a value wider than its field keeps its leading digits.
std::string ClockField(int value, const char* format, size_t width) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(static_cast<uint32_t>(value)));
  return std::string(text).substr(0, width);
}

// What a '%' followed by `d` stands for (nothing for an unknown `d`).
std::string Expansion(char d, const ClockValues& clock, const SequenceText& sequenceText) {
  switch (d) {
    case '%':
      return "%";
    case 'Y':
      return ClockField(clock.year, "%4u", 4);
    case 'M':
      return ClockField(clock.month, "%02u", 2);
    case 'D':
      return ClockField(clock.day, "%02u", 2);
    case 'h':
      return ClockField(clock.hour, "%02u", 2);
    case 'm':
      return ClockField(clock.minute, "%02u", 2);
    case 's':
      return ClockField(clock.second, "%02u", 2);
    case 'C':
      return sequenceText ? sequenceText() : std::string();
    default:
      return {};
  }
}

}  // namespace

size_t ExpandLineTemplate(std::string_view tmpl, const ClockValues& clock,
                          const SequenceText& sequenceText, char* out, size_t outSize) {
  if (outSize == 0) return 0;
  const size_t capacity = outSize - 1;  // one byte stays for the NUL
  size_t written = 0;
  const auto put = [&](std::string_view bytes) {
    const size_t n = std::min(bytes.size(), capacity - written);
    bytes.copy(out + written, n);
    written += n;
  };
  for (size_t i = 0; i < tmpl.size() && written < capacity;) {
    if (tmpl[i] != '%') {
      put(tmpl.substr(i, 1));
      ++i;
      continue;
    }
    const char d = i + 1 < tmpl.size() ? tmpl[i + 1] : '\0';
    put(Expansion(d, clock, sequenceText));
    i += 2;
  }
  out[written] = '\0';
  return written;
}

size_t ExpandLineTemplate(std::string_view tmpl, const ClockValues& clock,
                          std::string_view sequenceText, char* out, size_t outSize) {
  return ExpandLineTemplate(
      tmpl, clock, [sequenceText] { return std::string(sequenceText); }, out, outSize);
}

}  // namespace send
