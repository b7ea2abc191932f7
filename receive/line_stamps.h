// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time stamps at the start of received lines on screen: "[12:34:56.789] "
// before the first character of every line, with the time the engine read
// the gather that brings that character.
#include <chrono>
#include <string>
#include <string_view>

namespace receive {

// "[hh:mm:ss.mmm] " of `when` in local time.
std::u16string LineStamp(std::chrono::system_clock::time_point when);

class LineStamper {
 public:
  // Appends `text` to `out` with `stamp` before each line's first
  // character; a line that has begun in an earlier batch keeps its stamp.
  void Append(std::u16string_view text, std::u16string_view stamp, std::u16string& out);
  // The next character begins a line (the area was emptied).
  void StartLine() { m_bAtLineStart = true; }

 private:
  bool m_bAtLineStart = true;
};

}  // namespace receive
