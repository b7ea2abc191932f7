// SPDX-License-Identifier: GPL-3.0-or-later
// Hex text pasted from anywhere: pairing never reads past the text, the count
// always equals the bytes made, and formatting the bytes gives text that
// pairs back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "send/hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = send::ParseHexText(text);
  if (bytes.size() != send::CountHexBytes(text)) std::abort();
  if (bytes.size() > size / 2 + 1) std::abort();
  const std::string shown = send::FormatHexText(bytes);
  if (shown.size() != 3 * bytes.size()) std::abort();
  if (send::ParseHexText(shown) != bytes) std::abort();
  return 0;
}
