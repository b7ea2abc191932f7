// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of decimal numbers typed as text, as the 16-bit big-endian words a
// DGUS screen takes (curve data and other word values).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace dgus {

// The most numbers one list gives; later numbers are read and dropped.
inline constexpr size_t kMaxWords = 1024;
// Two bytes per number.
inline constexpr size_t kWordBufferSize = 2 * kMaxWords;

// Every run of the digits '0'-'9' in `ansi` is one number and every other
// byte separates numbers, so '1.5' gives 1 and 5 and '-5' gives 5. A number
// saturates at 2147483647, however many digits it has, and contributes its
// low 16 bits, high byte first. Returns the bytes written (even, at most
// kWordBufferSize); a text without digits gives 0.
size_t DecimalListToWords(std::string_view ansi, std::span<uint8_t, kWordBufferSize> out);

}  // namespace dgus
