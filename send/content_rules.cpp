// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/content_rules.h"

#include "send/ansi_text.h"
#include "send/hex_text.h"

namespace send {

std::u16string FormatNumber(std::u16string_view format, long long number) {
  const std::string digits = std::to_string(number);
  std::u16string text(format);
  const size_t at = text.find(u"%d");
  // Only the first "%d" is replaced, and a format without one comes back unchanged. Decimal digits
  // and the minus sign are ASCII, so each char widens directly to one UTF-16 unit.
  if (at != std::u16string::npos) {
    text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
  }
  return text;
}

size_t ContentByteCount(std::u16string_view content, bool hexMode) {
  const std::string ansi = ToAnsi(content);
  return hexMode ? CountHexBytes(ansi) : ansi.size();
}

std::u16string ByteCountHint(size_t count) {
  return FormatNumber(kByteCountHintFormat, static_cast<long long>(count));
}

std::u16string ContentTooLongMessage() {
  return FormatNumber(kContentTooLongFormat, static_cast<long long>(MAX_SEND_TEXT));
}

bool HexViewTooLong(std::u16string_view content) {
  constexpr size_t kUnitsPerByte = 3;  // two digits and a space
  // Dividing the limit avoids multiplying the size: 8092 / 3 is 2697, so 2697 bytes fit as 8091
  // units while 2698 would need 8094.
  return ToAnsi(content).size() > MAX_SEND_TEXT / kUnitsPerByte;
}

ContentCheck CheckSendContent(std::u16string& content, bool hexMode, bool hasLimit) {
  ContentCheck check;
  // The limit counts UTF-16 units, not encoded bytes; exactly 8092 units still pass.
  if (hasLimit && content.size() > MAX_SEND_TEXT) {
    check.tooLong = true;
    check.message = ContentTooLongMessage();
    // Emptied before counting, so the hint reports 0. The caller's own string changes.
    content.clear();
  }
  check.byteCount = ContentByteCount(content, hexMode);
  check.hint = ByteCountHint(check.byteCount);
  return check;
}

}  // namespace send
