// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/hex_text.h"

namespace send {
namespace {

// Value 0-15 of a hex digit, or -1 for any other byte. Bytes are judged on
// their own, so a byte of a double-byte character may count as a digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Walks `ansi` pair by pair, calling emit(byte) for each byte it makes.
template <typename Emit>
void WalkHexPairs(std::string_view ansi, Emit emit) {
  size_t i = 0;
  while (i < ansi.size()) {
    const int high = HexValue(ansi[i]);
    if (high < 0) {
      ++i;
      continue;
    }
    const int low = i + 1 < ansi.size() ? HexValue(ansi[i + 1]) : -1;
    emit(static_cast<uint8_t>(high * 16 + (low < 0 ? 0 : low)));
    i += 2;  // the low position is used up whatever it holds
  }
}

}  // namespace

std::vector<uint8_t> ParseHexText(std::string_view ansi) {
  std::vector<uint8_t> bytes;
  bytes.reserve(ansi.size() / 2 + 1);
  WalkHexPairs(ansi, [&](uint8_t byte) { bytes.push_back(byte); });
  return bytes;
}

size_t CountHexBytes(std::string_view ansi) {
  size_t count = 0;
  WalkHexPairs(ansi, [&](uint8_t) { ++count; });
  return count;
}

std::string FormatHexText(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (const uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
    text += ' ';
  }
  return text;
}

std::string FormatHexText(std::string_view bytes) {
  return FormatHexText(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace send
