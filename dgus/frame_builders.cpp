// SPDX-License-Identifier: GPL-3.0-or-later
#include "dgus/frame_builders.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "dgus/decimal_words.h"
#include "send/ansi_text.h"
#include "send/hex_text.h"

namespace dgus {

namespace {

using Bytes = std::span<const uint8_t>;

// The bytes after the header of each fixed frame; the first is the count of
// the bytes after it, as in a data frame.
constexpr uint8_t kSwitchScreenCommand[] = {0x04, 0x80, 0x03};
constexpr uint8_t kClearCurveBytes[] = {0x03, 0x80, 0xEB, 0x55};
constexpr uint8_t kVersionBytes[] = {0x03, 0x81, 0x00, 0x01};

std::vector<uint8_t> HexBytes(std::u16string_view text) {
  return send::ParseHexText(send::ToAnsi(text));
}

Bytes AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Writes the pieces one after the other from offset 0, or nothing at all when
// together they would pass the buffer.
BuildResult WriteFrame(std::initializer_list<Bytes> pieces, FrameSpan frame, int& frameLen) {
  BuildResult result;
  for (const Bytes piece : pieces) result.length += piece.size();
  if (result.length > frame.size()) {
    frameLen = 0;
    return result;
  }
  auto at = frame.begin();
  for (const Bytes piece : pieces) at = std::copy(piece.begin(), piece.end(), at);
  frameLen = static_cast<int>(result.length);
  result.written = true;
  return result;
}

}  // namespace

BuildResult BuildDataFrame(std::u16string_view header, std::u16string_view command,
                           std::u16string_view address, std::u16string_view content,
                           bool decimalMode, FrameSpan frame, int& frameLen) {
  const std::vector<uint8_t> headerBytes = HexBytes(header);
  // Only the command's first byte counts; the rest of its text is ignored.
  const std::vector<uint8_t> commandBytes = HexBytes(command);
  const Bytes commandByte = Bytes(commandBytes).first(std::min<size_t>(commandBytes.size(), 1));
  const std::vector<uint8_t> addressBytes = HexBytes(address);

  const std::string contentAnsi = send::ToAnsi(content);
  std::array<uint8_t, kWordBufferSize> words{};
  Bytes payload = AsBytes(contentAnsi);
  if (decimalMode) payload = Bytes(words).first(DecimalListToWords(contentAnsi, words));

  const size_t following = commandByte.size() + addressBytes.size() + payload.size();
  const uint8_t lengthByte[] = {static_cast<uint8_t>(following & 0xFF)};
  return WriteFrame({headerBytes, lengthByte, commandByte, addressBytes, payload}, frame, frameLen);
}

BuildResult BuildSwitchScreenFrame(std::u16string_view header, int screen, FrameSpan frame,
                                   int& frameLen) {
  const uint8_t screenBytes[] = {static_cast<uint8_t>((screen >> 8) & 0xFF),
                                 static_cast<uint8_t>(screen & 0xFF)};
  return WriteFrame({HexBytes(header), kSwitchScreenCommand, screenBytes}, frame, frameLen);
}

BuildResult BuildClearCurveFrame(std::u16string_view header, FrameSpan frame, int& frameLen) {
  return WriteFrame({HexBytes(header), kClearCurveBytes}, frame, frameLen);
}

BuildResult BuildVersionFrame(std::u16string_view header, FrameSpan frame, int& frameLen) {
  return WriteFrame({HexBytes(header), kVersionBytes}, frame, frameLen);
}

}  // namespace dgus
