// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/line_template.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using send::ClockValues;
using send::ExpandLineTemplate;

// Month, day, hour, minute and second are distinct single digits, so a swapped field or a missing
// leading zero shows up in the expected text.
constexpr ClockValues kMarch5th2017{2017, 3, 5, 9, 4, 7};

// Builds the result from the returned count, not from the terminator, after checking that the two
// agree; a NUL inside the output would fail that check too.
std::string Expand(std::string_view tmpl, const ClockValues& clock, std::string_view seq = "") {
  char out[512];
  const size_t n = ExpandLineTemplate(tmpl, clock, seq, out, sizeof out);
  EXPECT_EQ(std::strlen(out), n) << "count and terminator disagree";
  return std::string(out, n);
}

TEST(LineTemplate, Expands) {
  struct Case {
    std::string_view tmpl;
    ClockValues clock;
    std::string_view seq;
    std::string_view expected;
  };
  // A field keeps its leading characters when the value is too wide: month 123 gives "12", and -1,
  // read as 4294967295, gives "4294" for %Y and "42" for %h. A lone '%' at the end and an unknown
  // letter both give nothing.
  const Case cases[] = {
      {"[%Y-%M-%D %h:%m:%s]", kMarch5th2017, "", "[2017-03-05 09:04:07]"},
      {"100%%", kMarch5th2017, "", "100%"},
      {"a%", kMarch5th2017, "", "a"},
      {"%x%Y", kMarch5th2017, "", "2017"},
      {"%%Y", kMarch5th2017, "", "%Y"},
      {"%y%d%H%S%c", kMarch5th2017, "7", ""},  // letters are case-sensitive
      {"%C:", kMarch5th2017, "12", "12:"},
      {"", kMarch5th2017, "1", ""},
      {"%M", {2017, 123, 1, 0, 0, 0}, "", "12"},       // wider than its field
      {"%Y", {12345, 1, 1, 0, 0, 0}, "", "1234"},      // wider than 4
      {"%Y", {7, 1, 1, 0, 0, 0}, "", "   7"},          // space-padded
      {"%Y %h", {-1, 1, 1, -1, 0, 0}, "", "4294 42"},  // read as unsigned
      {"中%Y", kMarch5th2017, "", "中2017"},           // other bytes copied
      {"%\xD6\xD0", kMarch5th2017, "", "\xD0"},        // '%' eats one byte only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.tmpl << "'");
    EXPECT_EQ(Expand(c.tmpl, c.clock, c.seq), c.expected);
  }
}

TEST(LineTemplate, AsksForTheSequenceTextOncePerC) {
  int line = 0;
  // The counter is captured by reference, so numbering runs on from one expansion to the next.
  const send::SequenceText next = [&] {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", ++line);
    return std::string(text);
  };
  char out[64];
  ExpandLineTemplate("%C%C", kMarch5th2017, next, out, sizeof out);
  EXPECT_STREQ(out, "0000000100000002");
  ExpandLineTemplate("[%C]", kMarch5th2017, next, out, sizeof out);
  EXPECT_STREQ(out, "[00000003]");
  ExpandLineTemplate("no number", kMarch5th2017, next, out, sizeof out);
  // Two calls came from "%C%C" and one from "[%C]"; a template without %C uses up no number.
  EXPECT_EQ(line, 3);
}

// The output is cut at the caller's buffer, which ends with a NUL; the bytes
// beyond it are never touched.
TEST(LineTemplate, StopsAtTheBufferEnd) {
  // Must outlive the cases, which hold only views of it.
  const std::string longText(300, 'x');
  struct Case {
    std::string_view tmpl;
    size_t outSize;
    std::string_view expected;
  };
  // One byte of each size goes to the NUL: 12 leaves 11 characters, all eight of the first %C and
  // "ABC" of the second.
  const Case cases[] = {
      {longText, 256, std::string_view(longText).substr(0, 255)},
      {"[%Y-%M-%D]", 6, "[2017"},
      {"[%Y-%M-%D]", 4, "[20"},  // a field cut in its middle
      {"%C%C", 12, "ABCDEFGHABC"},
      {"abc", 4, "abc"},  // just fits
      {"abc", 1, ""},
  };
  // 0x5A is 'Z', which no expected output contains, so a stray write can't pass for the guard.
  constexpr char kGuard = '\x5A';
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tmpl << " in " << c.outSize);
    // Larger than the longest uncut text, so even an expansion that ignored outSize would stay
    // inside the array and be caught by the guard check.
    std::array<char, 300 + 16> buffer;
    buffer.fill(kGuard);
    const size_t n =
        ExpandLineTemplate(c.tmpl, kMarch5th2017, "ABCDEFGH", buffer.data(), c.outSize);
    EXPECT_EQ(std::string_view(buffer.data(), n), c.expected);
    EXPECT_EQ(buffer[n], '\0');
    // Starts at outSize, not after the NUL: unused bytes inside the caller's buffer may hold
    // anything.
    for (size_t i = c.outSize; i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], kGuard) << "written past the buffer at " << i;
    }
  }
}

TEST(LineTemplate, ZeroSizedBufferIsLeftAlone) {
  // With size 0 there is no room even for the NUL, so an unconditional terminator would overwrite
  // this byte.
  char guard = 'g';
  EXPECT_EQ(ExpandLineTemplate("%Y", kMarch5th2017, "", &guard, 0), 0u);
  EXPECT_EQ(guard, 'g');
}

TEST(LineTemplate, NoSequenceTextIsAskedForBeyondTheCut) {
  int asked = 0;
  const send::SequenceText count = [&] {
    ++asked;
    return std::string("1");
  };
  // "abc" and its NUL fill the buffer before the first %C is reached.
  char out[4];
  ExpandLineTemplate("abc%C%C", kMarch5th2017, count, out, sizeof out);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(asked, 0);
}

}  // namespace
