// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What makes a UTF-8 sequence well formed, for every decoder of ours: the
// length a lead byte announces, and the narrower range its second byte must
// be in where the full continuation range would allow overlong forms,
// surrogates or codes above U+10FFFF.
#include <cstddef>

namespace platform::utf8 {

// Bytes of the sequence `lead` starts; 0 for a continuation byte or a byte
// UTF-8 never uses (C0, C1, F5-FF).
constexpr std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

constexpr bool IsContinuation(unsigned char b) {
  return b >= 0x80 && b <= 0xBF;
}

// Whether `b` may follow the lead byte `lead` of a multi-byte sequence.
constexpr bool IsSecondByte(unsigned char lead, unsigned char b) {
  switch (lead) {
    case 0xE0:
      return b >= 0xA0 && b <= 0xBF;
    case 0xED:
      return b >= 0x80 && b <= 0x9F;
    case 0xF0:
      return b >= 0x90 && b <= 0xBF;
    case 0xF4:
      return b >= 0x80 && b <= 0x8F;
    default:
      return IsContinuation(b);
  }
}

// The code point bits the lead byte of a `length`-byte sequence carries.
constexpr char32_t LeadBits(unsigned char lead, std::size_t length) {
  return lead & (0x7F >> length);
}

}  // namespace platform::utf8
