// SPDX-License-Identifier: GPL-3.0-or-later
// Line templates of any bytes expanded into small buffers: the expansion
// stops at the buffer's end, always terminates, and never writes past it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "send/line_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the buffer size (0 … 255), the second the clock.
  const std::size_t outSize = data[0];
  const int clockSeed = data[1];
  const std::string_view tmpl(reinterpret_cast<const char*>(data + 2), size - 2);
  const send::ClockValues clock{2000 + clockSeed * 40, clockSeed % 13, clockSeed % 32,
                                clockSeed % 24,        clockSeed % 60, -clockSeed};
  constexpr char kGuard = '\x5A';
  std::array<char, 256 + 64> buffer;
  buffer.fill(kGuard);
  int sequence = 0;
  const std::size_t n = send::ExpandLineTemplate(
      tmpl, clock, [&] { return std::to_string(++sequence % 100000000); }, buffer.data(), outSize);
  if (outSize == 0) {
    if (n != 0) std::abort();
  } else {
    if (n >= outSize || buffer[n] != '\0') std::abort();
    if (std::memchr(buffer.data(), '\0', n) != nullptr &&
        tmpl.find('\0') == std::string_view::npos) {
      std::abort();  // a NUL only comes from the template itself
    }
  }
  for (std::size_t i = outSize; i < buffer.size(); ++i) {
    if (buffer[i] != kGuard) std::abort();
  }
  return 0;
}
