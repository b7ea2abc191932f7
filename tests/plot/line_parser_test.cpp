// SPDX-License-Identifier: GPL-3.0-or-later
// The plot's reading of device lines: a table of the formats devices print,
// the same bytes cut at every point across reads, and the code page.
#include "plot/line_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

using plot::LineValue;
using plot::ParsedLine;
using plot::ParseLine;

// "label=value" or "#position=value" per value, names as "name" entries after "|".
std::string Describe(const ParsedLine& line) {
  std::string text;
  for (const LineValue& value : line.values) {
    if (!text.empty()) text += ' ';
    text += value.label.empty() ? "#" + std::to_string(value.position)
                                : platform::EncodeUtf8(value.label);
    char number[32];
    std::snprintf(number, sizeof number, "=%g", value.value);
    text += number;
  }
  if (!line.names.empty()) {
    text += '|';
    for (const std::u16string& name : line.names) text += platform::EncodeUtf8(name) + ";";
  }
  return text;
}

struct Case {
  const char* line;
  const char* expected;
};

const Case kCases[] = {
    // Positional numbers and their separators.
    {"1 2 3", "#0=1 #1=2 #2=3"},
    {"1\t-2.5\t3e2", "#0=1 #1=-2.5 #2=300"},
    {"1,2,3", "#0=1 #1=2 #2=3"},
    {"  4 ,, 5  ", "#0=4 #1=5"},
    {"+7 .5 6.", "#0=7 #1=0.5 #2=6"},
    // Labelled pairs, with and without a space after the colon.
    {"temp:23.5 hum:41", "temp=23.5 hum=41"},
    {"temp: 23.5, hum: 41", "temp=23.5 hum=41"},
    {"hum:41,temp:23.5", "hum=41 temp=23.5"},
    {"a:1 2 b:3", "a=1 #0=2 b=3"},
    // Other text is skipped, and does not count as a position.
    {"T= 12 ms 7", "#0=12 #1=7"},
    {"ADC 512 mV 1650", "#0=512 #1=1650"},
    {"status: ok temp:20", "temp=20"},
    {":5 x:", ""},
    // Refused values: alone, and they keep their place.
    {"1 nan 3", "#0=1 #2=3"},
    {"1 inf -inf 4", "#0=1 #3=4"},
    {"1 1e31 3", "#0=1 #2=3"},
    {"1 1e999 3", "#0=1 #2=3"},
    {"v:NaN w:2", "w=2"},
    {"v:1e400 w:-1e30", "w=-1e+30"},
    {"0x10 12", "#0=12"},
    {"1.2.3 4", "#0=4"},
    {"1e 2e+ 3e-1", "#0=0.3"},
    {"NaN -Infinity ovf 9", "#3=9"},
    // A line of names alone.
    {"temp hum press", "|temp;hum;press;"},
    {"", ""},
};

TEST(PlotLineParserTest, ReadsTheFormatsDevicesPrint) {
  for (const Case& c : kCases) {
    const std::string line = c.line;
    EXPECT_EQ(Describe(ParseLine(std::u16string(line.begin(), line.end()))), c.expected)
        << "line: " << c.line;
  }
}

TEST(PlotLineParserTest, NamesStopAtTheSeriesLimit) {
  std::u16string line;
  for (int i = 0; i < 20; ++i)
    line += u"n" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u" ";
  EXPECT_EQ(ParseLine(line).names.size(), plot::kMaxSeries);
}

// Every line the joiner completes, as UTF-8.
std::vector<std::string> Lines(const std::vector<std::string>& reads, platform::CodePage page) {
  plot::LineJoiner joiner;
  std::vector<std::string> lines;
  for (const std::string& read : reads) {
    joiner.Feed(read, page,
                [&](std::u16string_view line) { lines.push_back(platform::EncodeUtf8(line)); });
  }
  return lines;
}

TEST(PlotLineJoinerTest, JoinsLinesCutAtEveryPointAcrossReads) {
  // CR LF, LF alone, a CR inside a line, a UTF-8 label cut inside its character.
  const std::string stream = "a:1 b:2\r\n3,4\n\xE6\xB8\xA9:5\r6\r\n";
  const std::vector<std::string> whole = {"a:1 b:2", "3,4", "\xE6\xB8\xA9:56"};
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    for (size_t second = cut; second <= stream.size(); ++second) {
      EXPECT_EQ(
          Lines({stream.substr(0, cut), stream.substr(cut, second - cut), stream.substr(second)},
                platform::CodePage::kUtf8),
          whole)
          << "cut at " << cut << " and " << second;
    }
  }
}

TEST(PlotLineJoinerTest, DecodesInTheCodePageInForce) {
  // "温度" in GBK, then in UTF-8.
  EXPECT_EQ(Lines({"\xCE\xC2\xB6\xC8:1\n"}, platform::CodePage::kCp936),
            std::vector<std::string>{"\xE6\xB8\xA9\xE5\xBA\xA6:1"});
  EXPECT_EQ(Lines({"\xE6\xB8\xA9\xE5\xBA\xA6:1\n"}, platform::CodePage::kUtf8),
            std::vector<std::string>{"\xE6\xB8\xA9\xE5\xBA\xA6:1"});
}

TEST(PlotLineJoinerTest, DropsALineThatGrowsPastTheLimitAndGoesOn) {
  const std::string tooLong(plot::kLongestLine + 1, '7');
  EXPECT_EQ(Lines({"1 2\n", tooLong.substr(0, 100), tooLong.substr(100) + "9\n", "5 6\n"},
                  platform::CodePage::kUtf8),
            (std::vector<std::string>{"1 2", "5 6"}));
  EXPECT_EQ(Lines({std::string(plot::kLongestLine, '8') + "\n"}, platform::CodePage::kUtf8).size(),
            1U);
}

}  // namespace
