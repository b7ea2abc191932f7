// SPDX-License-Identifier: GPL-3.0-or-later
#include "dgus/decimal_words.h"

namespace dgus {

namespace {

constexpr uint32_t kSaturatedValue = 2147483647;

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

size_t DecimalListToWords(std::string_view ansi, std::span<uint8_t, kWordBufferSize> out) {
  size_t count = 0;
  size_t i = 0;
  while (i < ansi.size()) {
    if (!IsDecimalDigit(ansi[i])) {
      ++i;
      continue;
    }
    // The value grows digit by digit and stops at the saturated value, so a
    // run of any length is one number and never needs room of its own.
    uint32_t value = 0;
    for (; i < ansi.size() && IsDecimalDigit(ansi[i]); ++i) {
      const uint32_t digit = static_cast<uint32_t>(ansi[i] - '0');
      value = value > (kSaturatedValue - digit) / 10 ? kSaturatedValue : value * 10 + digit;
    }
    if (count < out.size()) {
      out[count] = static_cast<uint8_t>((value >> 8) & 0xFF);
      out[count + 1] = static_cast<uint8_t>(value & 0xFF);
      count += 2;
    }
  }
  return count;
}

}  // namespace dgus
