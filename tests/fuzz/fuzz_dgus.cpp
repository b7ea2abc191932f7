// SPDX-License-Identifier: GPL-3.0-or-later
// DGUS frames from any typed texts: a decimal list never writes past its
// word buffer, and a frame is either written whole within its buffer, its
// length byte counting what follows it, or refused with nothing written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dgus/decimal_words.h"
#include "dgus/frame_builders.h"
#include "platform/codepage.h"

namespace {

// Splits the input into the page's four texts at the bytes 0x1F.
std::array<std::u16string, 4> Fields(std::string_view bytes) {
  std::array<std::u16string, 4> fields;
  std::size_t f = 0, start = 0;
  for (std::size_t i = 0; i <= bytes.size() && f < 4; ++i) {
    if (i == bytes.size() || bytes[i] == '\x1F') {
      fields[f++] = platform::DecodeAnsi(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool decimal = data[0] & 1;
  const int screen = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::array<std::uint8_t, dgus::kWordBufferSize> words{};
  const std::size_t count = dgus::DecimalListToWords(bytes, words);
  if (count > dgus::kWordBufferSize || count % 2 != 0) std::abort();

  const auto [header, command, address, content] = Fields(bytes);
  std::array<std::uint8_t, dgus::kFrameBufferSize + 16> buffer;
  buffer.fill(0xA5);
  const dgus::FrameSpan frame(buffer.data(), dgus::kFrameBufferSize);
  int frameLen = -1;
  const dgus::BuildResult results[] = {
      dgus::BuildDataFrame(header, command, address, content, decimal, frame, frameLen),
      dgus::BuildSwitchScreenFrame(header, screen, frame, frameLen),
      dgus::BuildClearCurveFrame(header, frame, frameLen),
      dgus::BuildVersionFrame(header, frame, frameLen),
  };
  for (const dgus::BuildResult& r : results) {
    if (r.written != (r.length <= dgus::kFrameBufferSize)) std::abort();
  }
  const dgus::BuildResult& last = results[3];
  if (last.written ? frameLen != static_cast<int>(last.length) : frameLen != 0) std::abort();
  for (std::size_t i = dgus::kFrameBufferSize; i < buffer.size(); ++i) {
    if (buffer[i] != 0xA5) std::abort();
  }
  return 0;
}
