// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/line_stamps.h"

#include "platform/clock.h"

namespace receive {

namespace {

// Formats a time of day as a bracketed stamp and puts it before each line of text that arrives in
// batches. The stamper carries over from one batch to the next whether a line is about to begin,
// so a line split between batches is stamped once.
void AppendTwoDigits(int n, std::u16string& out) {
  out += static_cast<char16_t>(u'0' + n / 10 % 10);
  out += static_cast<char16_t>(u'0' + n % 10);
}

}  // namespace

std::u16string LineStamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const platform::ClockFields fields = platform::LocalClockFields(system_clock::to_time_t(when));
  // The remainder is negative for times before 1970; adding 1000 brings it into 0..999, so -1
  // gives 999.
  const auto ms =
      static_cast<int>(duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000 + 1000) %
      1000;
  std::u16string out = u"[";
  AppendTwoDigits(fields.hour, out);
  out += u':';
  AppendTwoDigits(fields.minute, out);
  out += u':';
  AppendTwoDigits(fields.second, out);
  out += u'.';
  out += static_cast<char16_t>(u'0' + ms / 100);
  // Only the last two digits are taken: 789 gives "89" after the 7 above.
  AppendTwoDigits(ms, out);
  out += u"] ";
  return out;
}

void LineStamper::Append(std::u16string_view text, std::u16string_view stamp, std::u16string& out) {
  out.reserve(out.size() + text.size());
  size_t start = 0;
  while (start < text.size()) {
    if (m_bAtLineStart) out += stamp;
    const size_t end = text.find(u'\n', start);
    const size_t stop = end == std::u16string_view::npos ? text.size() : end + 1;
    out += text.substr(start, stop - start);
    // Text ending in a line feed leaves the next stamp to the batch that brings the next
    // character.
    m_bAtLineStart = end != std::u16string_view::npos;
    start = stop;
  }
}

}  // namespace receive
