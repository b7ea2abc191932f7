// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hexadecimal payloads: pairing typed digits into bytes, and showing bytes as
// digit pairs.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace send {

// The bytes of hex text in its ANSI form. Any non-digit between pairs is
// skipped; a digit followed by a non-digit (or by the end) is the high half of
// a byte whose low half is 0, and the non-digit goes with it. So '123' gives
// 12 30 and '0x41' gives 00 41.
std::vector<uint8_t> ParseHexText(std::string_view ansi);

// The number of bytes ParseHexText gives for `ansi`, without making them.
size_t CountHexBytes(std::string_view ansi);

// Each byte as two upper-case digits and a space: 41 42 gives "41 42 ".
std::string FormatHexText(std::span<const uint8_t> bytes);
std::string FormatHexText(std::string_view bytes);

}  // namespace send
