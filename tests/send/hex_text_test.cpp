// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/hex_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using send::CountHexBytes;
using send::FormatHexText;
using send::ParseHexText;

TEST(HexText, PairsDigitsIntoBytes) {
  struct Case {
    std::string_view text;
    std::vector<uint8_t> bytes;
  };
  // A digit followed by a non-digit becomes a high half with a low half of 0, so 1 2 3 gives 10 20
  // 30, and the odd last digit of 123 gives 30. In 0x41 the 0 is cut off by x and gives 00 before
  // 41.
  const Case cases[] = {
      {"01 02 FF", {0x01, 0x02, 0xFF}},
      {"0102ff", {0x01, 0x02, 0xFF}},
      {"1 2 3", {0x10, 0x20, 0x30}},
      {"123", {0x12, 0x30}},
      {"a,b", {0xA0, 0xB0}},
      {"0x41", {0x00, 0x41}},
      {"GG zz", {}},
      {"", {}},
      {"  7", {0x70}},
      {"aB\tCd\r\n", {0xAB, 0xCD}},
      {"9g", {0x90}},
      // The NUL is a non-digit like any other and goes with the digit before.
      {std::string_view("5\0\x36", 3), {0x50, 0x60}},
      // The trail byte of the GBK pair 81 41 reads as the digit 'A'.
      {"\x81\x41", {0xA0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
    EXPECT_EQ(ParseHexText(c.text), c.bytes);
    // The counter has to agree with the parser on every input, single digits included.
    EXPECT_EQ(CountHexBytes(c.text), c.bytes.size());
  }
}

TEST(HexText, FormatsTwoDigitsAndASpacePerByte) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string_view text;
  };
  const Case cases[] = {
      {{0x41, 0x42}, "41 42 "},
      {{0xC4}, "C4 "},
      {{0x00, 0x0A, 0xFF}, "00 0A FF "},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
    EXPECT_EQ(FormatHexText(c.bytes), c.text);
  }
  // Bytes from 0x80 up are negative where char is signed, and must still give two digits each.
  EXPECT_EQ(FormatHexText(std::string_view("\xD6\xD0")), "D6 D0 ");
}

TEST(HexText, FormattedBytesParseBack) {
  std::vector<uint8_t> every(256);
  // The counter is an int because a uint8_t would wrap to 0 before reaching 256.
  for (int i = 0; i < 256; ++i) every[i] = static_cast<uint8_t>(i);
  const std::string text = FormatHexText(every);
  ASSERT_EQ(text.size(), 3 * every.size());
  EXPECT_EQ(ParseHexText(text), every);
}

}  // namespace
