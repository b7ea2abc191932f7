// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers a device prints, line by line: the received bytes are joined
// into lines as the receive area breaks them (at LF; CR is no part of a
// line), decoded in the code page in force, and each line read as values.
//
// A line holds values as numbers separated by spaces, tabs or commas
// (positional series, counted among the line's numbers only), as
// `label:value` pairs (the value may follow the colon after a space), or
// both; a line of words alone names the positional series in order. Other
// text is skipped. A value that is no finite number within kLargestValue is
// refused alone, and the rest of its line still counts.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace plot {

inline constexpr std::size_t kMaxSeries = 16;
// Larger magnitudes are refused: the axis arithmetic (ranges, steps) stays finite.
inline constexpr double kLargestValue = 1e30;
// A line that grows past this without a line feed is dropped, so a device
// printing no line breaks cannot grow the held bytes without end.
inline constexpr std::size_t kLongestLine = 4096;

struct LineValue {
  std::u16string label;  // empty: positional
  int position = 0;      // 0-based among the line's positional values
  double value = 0;
};

struct ParsedLine {
  std::vector<LineValue> values;
  std::vector<std::u16string> names;  // a line of names alone, else empty
};

// One line's text, without its line break.
ParsedLine ParseLine(std::u16string_view line);

class LineJoiner {
 public:
  // Calls `onLine` with each line `bytes` completes, in the code page `page`.
  void Feed(std::string_view bytes, platform::CodePage page,
            const std::function<void(std::u16string_view)>& onLine);
  void Reset() { m_partial.clear(); }

 private:
  std::string m_partial;     // the bytes of the line not yet ended
  bool m_bDropping = false;  // the current line grew too long and is skipped
  std::u16string m_text;     // scratch: a line decoded
};

}  // namespace plot
