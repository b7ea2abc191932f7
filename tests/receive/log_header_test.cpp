// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/log_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using receive::kLogHeaderAnsiSize;
using receive::StoreLogHeaderAnsi;

// Checks that a log header template is stored cut to its fixed field and zero-terminated, and that
// the longest one the field can hold expands whole. The second test puts the result of
// StoreLogHeaderAnsi straight into ExpandLogHeader, as both must agree on the sizes.
std::string Repeat(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The field's 255 bytes are never passed, and a double-byte character is
// kept whole or not at all.
TEST(LogHeaderAnsi, StoredWithinTheFieldAtACharacterBoundary) {
  const std::string kChar = "\xC4\xE3";  // one GBK character
  struct Case {
    const char* name;
    std::string ansi;
    std::string stored;
  };
  // With 254 letters the two-byte character would take bytes 255 and 256, so it is left out and
  // 254 remain. 130 characters are 260 bytes; 127 of them, 254 bytes, fit.
  const Case cases[] = {
      {"empty", "", ""},
      {"short", "[%C] ", "[%C] "},
      {"255 bytes fit", std::string(255, 'a'), std::string(255, 'a')},
      {"300 bytes cut to 255", std::string(300, 'a'), std::string(255, 'a')},
      {"character ending at 255 kept", std::string(253, 'a') + kChar,
       std::string(253, 'a') + kChar},
      {"character across the end left out", std::string(254, 'a') + kChar + "b",
       std::string(254, 'a')},
      {"130 characters keep 127", Repeat(kChar, 130), Repeat(kChar, 127)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char field[kLogHeaderAnsiSize];
    // Filled with non-zero bytes, so that the terminator found below must come from the call.
    std::memset(field, 'X', sizeof field);
    StoreLogHeaderAnsi(c.ansi, field);
    const size_t length = std::strlen(field);
    ASSERT_LT(length, kLogHeaderAnsiSize);
    EXPECT_EQ(std::string(field, length), c.stored);
  }
}

TEST(LogHeaderAnsi, LongestTemplateExpandsWhole) {
  // 127 line numbers and one byte: the most a stored template can ask for.
  char field[kLogHeaderAnsiSize];
  StoreLogHeaderAnsi(Repeat("%C", 127) + "x", field);
  ASSERT_EQ(std::strlen(field), 255u);
  char header[receive::kLogHeaderBufferSize];
  int lineSeq = 0;
  // Each %C adds one to lineSeq and then prints it in eight digits: 127 * 8 + 1 = 1017 bytes.
  const size_t n = receive::ExpandLogHeader(field, {2017, 3, 5, 9, 4, 7}, lineSeq, header);
  std::string expected;
  for (int i = 1; i <= 127; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", i);
    expected += digits;
  }
  expected += "x";
  EXPECT_EQ(n, 1017u);
  EXPECT_EQ(std::string(header, n), expected);
  EXPECT_EQ(lineSeq, 127);
}

}  // namespace
