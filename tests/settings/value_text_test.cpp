// SPDX-License-Identifier: GPL-3.0-or-later
// How values are held as text: numbers read as atoi reads them, the two
// number formats, multi-line texts as a first line and a count, and ANSI
// texts cut to a field on a character boundary.
#include "settings/value_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using settings::CutAnsiToFit;
using settings::FormatNumber;
using settings::JoinLines;
using settings::NumberFormat;
using settings::ReadNumber;
using settings::SplitLines;

struct NumberCase {
  const char* name;
  std::u16string text;
  int expected;
};

TEST(ReadNumberTest, ReadsAsAtoiDoes) {
  const NumberCase cases[] = {
      {"plain", u"42", 42},
      {"zero", u"0", 0},
      {"negative", u"-1", -1},
      {"plus sign", u"+5", 5},
      {"leading blanks and tabs", u" \t 7", 7},
      {"leading line breaks and other C white space", u"\r\n\v\f9", 9},
      {"digits up to the first other character", u"3abc", 3},
      {"a second sign ends the number", u"-+4", 0},
      {"blank between sign and digits", u"- 4", 0},
      {"no digits", u"abc", 0},
      {"empty", u"", 0},
      {"sign alone", u"-", 0},
      {"hex prefix is no number", u"0x10", 0},
      {"decimal point ends it", u"12.9", 12},
      {"full-width digits are no digits in CP936", u"１２", 0},
      {"Chinese text", u"中文", 0},
      {"largest", u"2147483647", INT_MAX},
      {"smallest", u"-2147483648", INT_MIN},
      {"one past the largest", u"2147483648", INT_MAX},
      {"far past the largest", u"99999999999999999999999", INT_MAX},
      {"far past the smallest", u"-99999999999999999999999", INT_MIN},
      {"text after a NUL is not read",
       std::u16string(u"5\0"
                      u"9",
                      3),
       5},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadNumber(c.text), c.expected);
  }
}

TEST(FormatNumberTest, BothFormatsGiveTheDecimalText) {
  const struct {
    int value;
    std::u16string text;
  } cases[] = {{0, u"0"}, {7, u"7"}, {-1, u"-1"}, {35, u"35"}, {INT_MIN, u"-2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatNumber(NumberFormat::kDecimal, c.value), c.text);
    EXPECT_EQ(FormatNumber(NumberFormat::kDecimalWidth1, c.value), c.text);
  }
}

struct LinesCase {
  const char* name;
  std::u16string text;
  std::u16string firstLine;
  int lineBreaks;
  std::u16string readBack;
};

TEST(MultiLineTextTest, StoresTheFirstLineAndTheCountOfLineBreaks) {
  const LinesCase cases[] = {
      {"one line and a line break", u"AT\r\n", u"AT", 1, u"AT\r\n"},
      {"two lines each ending with a line break", u"one\r\ntwo\r\n", u"one", 2, u"one\r\n\r\n"},
      {"no line break", u"hello", u"hello", 0, u"hello"},
      {"empty", u"", u"", 0, u""},
      {"line breaks only", u"\r\n\r\n\r\n", u"", 3, u"\r\n\r\n\r\n"},
      {"a bare line feed is no carriage return", u"a\nb", u"a\nb", 0, u"a\nb"},
      {"a bare carriage return counts", u"a\rb\rc", u"a", 2, u"a\r\n\r\n"},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const settings::StoredLines stored = SplitLines(c.text);
    EXPECT_EQ(stored.firstLine, c.firstLine);
    EXPECT_EQ(stored.lineBreaks, c.lineBreaks);
    EXPECT_EQ(JoinLines(stored.firstLine, stored.lineBreaks, 8092), c.readBack);
  }
}

TEST(MultiLineTextTest, ACountNoEditCanHoldIsCutToTheEditsLength) {
  EXPECT_EQ(JoinLines(u"AT", 0, 8092), u"AT");
  EXPECT_EQ(JoinLines(u"AT", -5, 8092), u"AT") << "a negative count adds nothing";
  const std::u16string huge = JoinLines(u"AT", INT_MAX, 8092);
  EXPECT_EQ(huge.size(), 8092u);
  EXPECT_TRUE(huge.starts_with(u"AT\r\n"));
  EXPECT_TRUE(huge.ends_with(u"\r\n"));
  EXPECT_EQ(JoinLines(u"abc", 10, 8), u"abc\r\n\r\n") << "only whole pairs are added";
  EXPECT_EQ(JoinLines(std::u16string(10, u'x'), 3, 8), std::u16string(10, u'x'))
      << "a first line longer than the edit keeps no room for pairs";
}

TEST(QuoteForProfileTest, QuotesWhatReadingWouldChange) {
  const struct {
    const char* name;
    std::u16string value, stored;
  } cases[] = {
      {"plain", u"AT+RST", u"AT+RST"},
      {"empty", u"", u""},
      {"blank inside", u"a b", u"a b"},
      {"trailing blank", u"[%C] ", u"\"[%C] \""},
      {"leading tab", u"\tx", u"\"\tx\""},
      {"enclosed in double quotes", u"\"x\"", u"\"\"x\"\""},
      {"enclosed in single quotes", u"'x'", u"\"'x'\""},
      {"quotes that do not enclose it", u"AT+CWJAP=\"a\",\"b\"", u"AT+CWJAP=\"a\",\"b\""},
      {"unlike quotes", u"\"x'", u"\"x'"},
      {"a lone quote", u"\"", u"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(settings::QuoteForProfile(c.value), c.stored);
  }
}

struct CutCase {
  const char* name;
  std::string ansi;
  size_t maxBytes;
  std::string expected;
};

TEST(CutAnsiToFitTest, KeepsDoubleByteCharactersWhole) {
  const std::string zhong = "\xD6\xD0";  // 中
  const CutCase cases[] = {
      {"fits", "abc", 255, "abc"},
      {"exactly fits", "abc", 3, "abc"},
      {"single bytes cut at the limit", "abcdef", 4, "abcd"},
      {"double-byte characters fit whole", zhong + zhong, 4, zhong + zhong},
      {"a character that would straddle the limit is left out", "a" + zhong + zhong, 4,
       "a" + zhong},
      {"the euro sign 0x80 is a single byte", "\x80\x80\x80", 2, "\x80\x80"},
      {"a lead byte without its trail byte is dropped", "ab\xD6", 10, "ab"},
      {"nothing fits", zhong, 1, ""},
      {"empty", "", 255, ""},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CutAnsiToFit(c.ansi, c.maxBytes), c.expected);
  }
}

}  // namespace
