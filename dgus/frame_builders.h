// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frames of the DGUS tool: a data frame from the page's four texts, and
// the fixed frames that switch the screen, clear the curves and ask for the
// version. Every frame starts with the header typed in hex, then a byte that
// counts the bytes after it. A builder writes its frame from offset 0 of the
// caller's buffer and sets the caller's frame length.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace dgus {

// The page's frame buffer. No frame is ever longer.
inline constexpr size_t kFrameBufferSize = 8192;
using FrameSpan = std::span<uint8_t, kFrameBufferSize>;

// A frame that would pass the buffer is refused whole rather than cut: a cut
// frame would send the device a different frame than the one typed. Refused,
// nothing is written and the frame length is 0 (every frame that is written
// has at least its length byte).
struct BuildResult {
  size_t length = 0;     // the frame's bytes, written or not
  bool written = false;  // false: length > kFrameBufferSize, the frame was refused
};

// Header, length byte, the first hex byte of the command text (none when it
// holds no hex digit), the address bytes in the order typed, then the payload:
// the ANSI bytes of the content, or in decimal mode its numbers as words. The
// length byte holds the count of the bytes after it modulo 256. The header,
// command and address texts are read with the hex pairing rule.
BuildResult BuildDataFrame(std::u16string_view header, std::u16string_view command,
                           std::u16string_view address, std::u16string_view content,
                           bool decimalMode, FrameSpan frame, int& frameLen);

// Header, 04 80 03, then the screen number's low 16 bits, high byte first.
BuildResult BuildSwitchScreenFrame(std::u16string_view header, int screen, FrameSpan frame,
                                   int& frameLen);

// Header, 03 80 EB 55.
BuildResult BuildClearCurveFrame(std::u16string_view header, FrameSpan frame, int& frameLen);

// Header, 03 81 00 01.
BuildResult BuildVersionFrame(std::u16string_view header, FrameSpan frame, int& frameLen);

}  // namespace dgus
