// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the pages check and show after every change of a content edit: the
// content limit and the byte-count hint. The pages show the message box and
// write the emptied content back to the edit, and put the hint into the hint
// line.
#include <cstddef>
#include <string>
#include <string_view>

namespace send {

// The longest content, in UTF-16 units, that the single-send and DGUS content
// edits accept.
inline constexpr size_t MAX_SEND_TEXT = 8092;

// Shown when a content is longer than MAX_SEND_TEXT (formatted with it).
inline constexpr std::u16string_view kContentTooLongFormat = u"发送的内容太长，请不超过%d字节";

// The hint line's byte count of a content.
inline constexpr std::u16string_view kByteCountHintFormat = u"待发送字符个数: %d";

// `format` with its "%d" replaced by `number` in decimal.
std::u16string FormatNumber(std::u16string_view format, long long number);

// The bytes a send would take from `content`: the hex bytes of its ANSI form
// in hex mode, else the length of its ANSI form.
size_t ContentByteCount(std::u16string_view content, bool hexMode);

// kByteCountHintFormat with `count`.
std::u16string ByteCountHint(size_t count);

// kContentTooLongFormat with MAX_SEND_TEXT.
std::u16string ContentTooLongMessage();

// Whether the hex view that switching hex mode on makes of `content` (three
// units per byte of its ANSI form) would pass MAX_SEND_TEXT.
bool HexViewTooLong(std::u16string_view content);

struct ContentCheck {
  bool tooLong = false;    // the content was over the limit and has been emptied
  std::u16string message;  // for the message box when tooLong, else empty
  size_t byteCount = 0;    // of the content as it is after the check
  std::u16string hint;     // ByteCountHint(byteCount)
};

// Applies the content limit (when the edit has one) and counts the bytes.
ContentCheck CheckSendContent(std::u16string& content, bool hexMode, bool hasLimit);

}  // namespace send
