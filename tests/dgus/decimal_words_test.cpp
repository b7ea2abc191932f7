// SPDX-License-Identifier: GPL-3.0-or-later
#include "dgus/decimal_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "send/hex_text.h"

namespace {

using dgus::DecimalListToWords;
using dgus::kMaxWords;
using dgus::kWordBufferSize;

// The output buffer with room behind it that must stay untouched.
struct GuardedWords {
  static constexpr uint8_t kGuard = 0xCC;
  // The spare 64 bytes belong to the same array, so a write just past the output lands in memory
  // the test owns and can inspect.
  std::array<uint8_t, kWordBufferSize + 64> bytes;
  GuardedWords() { bytes.fill(kGuard); }
  // The span's fixed extent ends at the real buffer size, so the converter is never told about the
  // guard bytes behind it.
  std::span<uint8_t, kWordBufferSize> Out() {
    return std::span<uint8_t, kWordBufferSize>(bytes.data(), kWordBufferSize);
  }
  bool GuardIntact() const {
    return std::all_of(bytes.begin() + kWordBufferSize, bytes.end(),
                       [](uint8_t b) { return b == kGuard; });
  }
};

// The words of `text` as hex text ("00 01 00 02"), without the final space.
std::string WordsOf(const std::string& text) {
  // A fresh buffer for each call keeps words of an earlier case from passing as output of this
  // one. The count returned is in bytes, not words: "1,2,3" gives 6.
  GuardedWords words;
  const size_t count = DecimalListToWords(text, words.Out());
  EXPECT_TRUE(words.GuardIntact());
  std::string hex = send::FormatHexText(std::span<const uint8_t>(words.bytes.data(), count));
  // FormatHexText puts a space after every byte. Text without digits gives an empty string, on
  // which pop_back would be undefined.
  if (!hex.empty()) hex.pop_back();
  return hex;
}

// A number is first capped at 2147483647, then its low 16 bits are stored, high byte first. 70000
// is 0x11170, so 11 70 remains. The cap shows at 2147483648: its own low 16 bits are 00 00, but
// the capped value 0x7FFFFFFF gives FF FF.
TEST(DecimalListToWords, EveryDigitRunIsOneBigEndianWord) {
  struct Case {
    const char* name;
    std::string text;
    std::string words;
  };
  // In the GBK row the literal is split before the "2" because a hex escape takes every hex digit
  // that follows it.
  const Case cases[] = {
      {"commas", "1,2,3", "00 01 00 02 00 03"},
      {"commas and spaces", "1, 2, 3", "00 01 00 02 00 03"},
      {"trailing comma", "1,2,", "00 01 00 02"},
      {"trailing CR LF", "1,2\r\n", "00 01 00 02"},
      {"curve data over lines", "100\r\n200\r\n300", "00 64 00 C8 01 2C"},
      {"letters only", "abc", ""},
      {"empty", "", ""},
      {"letters separate", "12a34", "00 0C 00 22"},
      {"leading zeros", "007", "00 07"},
      {"minus is a separator", "-5", "00 05"},
      {"decimal point separates", "1.5", "00 01 00 05"},
      {"largest word", "65535", "FF FF"},
      {"low 16 bits of 65536", "65536", "00 00"},
      {"low 16 bits of 70000", "70000", "11 70"},
      {"one below saturation", "2147483646", "FF FE"},
      {"saturation value", "2147483647", "FF FF"},
      {"just above saturation", "2147483648", "FF FF"},
      {"far above saturation", "99999999999", "FF FF"},
      // Double-byte characters separate numbers like any other non-digit.
      {"GBK between numbers",
       "1\xD6\xD0"
       "2",
       "00 01 00 02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WordsOf(c.text), c.words);
  }
}

// The number's digits once took a 100-character work area; a longer run is
// still one number, and it saturates by value.
TEST(DecimalListToWords, DigitRunsLongerThanAnyWorkAreaStayOneNumber) {
  struct Case {
    const char* name;
    std::string text;
    std::string words;
  };
  // The ",7" behind each run shows that the run was consumed to its end: leftover digits would
  // appear as extra words before 00 07. The zeros show that length alone does not saturate.
  const Case cases[] = {
      {"99 nines", std::string(99, '9') + ",7", "FF FF 00 07"},
      {"100 nines", std::string(100, '9') + ",7", "FF FF 00 07"},
      {"5000 nines", std::string(5000, '9') + ",7", "FF FF 00 07"},
      {"150 zeros then 5", std::string(150, '0') + "5,7", "00 05 00 07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WordsOf(c.text), c.words);
  }
}

TEST(DecimalListToWords, NumbersAfterThe1024thAreDropped) {
  struct Case {
    size_t numbers;
    size_t bytes;
  };
  // One below the limit, the limit itself, one above and far above: the byte count grows by two
  // per number and then stays at the buffer size.
  const Case cases[] = {{kMaxWords - 1, 2 * (kMaxWords - 1)},
                        {kMaxWords, kWordBufferSize},
                        {kMaxWords + 1, kWordBufferSize},
                        {5000, kWordBufferSize}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numbers << " numbers");
    // The numbers 1, 2, 3, ... so that each word tells its position.
    std::string text;
    for (size_t n = 1; n <= c.numbers; ++n) text += std::to_string(n) + ",";
    GuardedWords words;
    // A wrong count ends the test here, since the checks below read the last word at a position
    // taken from the expected count.
    ASSERT_EQ(DecimalListToWords(text, words.Out()), c.bytes);
    EXPECT_TRUE(words.GuardIntact());
    // Numbers count up from 1, so the last word equals the count of words kept: 2048 bytes end in
    // 1024, stored as 04 00. With 5000 numbers this also shows that the first ones are kept, not
    // the last.
    const size_t last = c.bytes / 2;  // the value of the last word kept
    EXPECT_EQ(words.bytes[c.bytes - 2], (last >> 8) & 0xFF);
    EXPECT_EQ(words.bytes[c.bytes - 1], last & 0xFF);
  }
}

}  // namespace
