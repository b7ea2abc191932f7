// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/ansi_text.h"

#include <gtest/gtest.h>

#include "tests/send/system_texts.h"

namespace {

using send::FromAnsi;
using send::ToAnsi;

TEST(AnsiText, EverySystemTextSurvivesTheCodePage) {
  for (const std::u16string_view text : send_test::kSystemTexts) {
    const std::string ansi = ToAnsi(text);
    // A character outside the code page is encoded as ?, so this check works only while no system
    // text contains a question mark itself.
    EXPECT_EQ(ansi.find('?'), std::string::npos) << "a character fell out of the code page";
    EXPECT_EQ(FromAnsi(ansi), text);
  }
}

TEST(AnsiText, ToAnsiBytes) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::string_view bytes;
  };
  // These bytes assume that the payload code page is CP936 when the test starts. The emoji is two
  // UTF-16 units but one character, and gives one ?.
  const Case cases[] = {
      {"empty", u"", ""},
      {"ascii", u"AT+RST", "AT+RST"},
      {"line breaks kept as they are", u"a\r\nb", "a\r\nb"},
      {"two Chinese characters take four bytes", u"中文", "\xD6\xD0\xCE\xC4"},
      {"euro sign is 0x80", u"\u20AC", "\x80"},
      {"emoji outside the code page", u"a\U0001F600b", "a?b"},
      {"rare ideograph outside the code page", u"\U00020000", "?"},
      {"yen sign outside the code page", u"\u00A5", "?"},
      {"text ends at U+0000", std::u16string_view(u"ab\0cd", 5), "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    EXPECT_EQ(ToAnsi(c.text), c.bytes);
  }
}

TEST(AnsiText, FromAnsiText) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
  };
  // Each call stands alone: a lead byte with nothing after it becomes U+FFFD at once and is not
  // held for a later call. The undecodable pair gives one U+FFFD for both bytes.
  const Case cases[] = {
      {"empty", "", u""},
      {"GBK pair", "\xC4\xE3", u"你"},
      {"0x80 is the euro sign", "\x80", u"\u20AC"},
      {"bytes end at the first NUL", std::string_view("ab\0\xC4\xE3", 5), u"ab"},
      {"undecodable pair, then the rest", "\xAA\xA1xyz", u"\uFFFDxyz"},
      {"lone lead byte at the end", "ok\xC4", u"ok\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    EXPECT_EQ(FromAnsi(c.bytes), c.text);
  }
}

// Payloads follow the code page the user chose; the settings file's and
// the log header's texts stay in the ANSI code page.
TEST(AnsiText, PayloadsFollowTheChosenCodePage) {
  struct Case {
    platform::CodePage page;
    std::string_view payload;  // of u"你€ab"
  };
  // The escapes and ab are separate literals because a hex escape takes in every hex digit that
  // follows it, and a and b are hex digits.
  const Case cases[] = {
      {platform::CodePage::kCp936,
       "\xC4\xE3\x80"
       "ab"},
      {platform::CodePage::kUtf8,
       "\xE4\xBD\xA0\xE2\x82\xAC"
       "ab"},
      {platform::CodePage::kGb18030,
       "\xC4\xE3\xA2\xE3"
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.page));
    // Changes state that outlives the call: ToAnsi and FromAnsi take no page and follow it from
    // here on.
    send::SetPayloadCodePage(c.page);
    EXPECT_EQ(ToAnsi(std::u16string_view(u"你€ab\0cd", 7)), c.payload);
    EXPECT_EQ(FromAnsi(c.payload), u"你€ab");
    EXPECT_EQ(send::ToSystemAnsi(u"你€ab"),
              "\xC4\xE3\x80"
              "ab");
    EXPECT_EQ(send::FromSystemAnsi("\xC4\xE3\x80"
                                   "ab"),
              u"你€ab");
  }
  // Puts CP936 back for tests that run later in the same process; under GB18030 the euro sign
  // would be A2 E3 instead of 80.
  send::SetPayloadCodePage(platform::CodePage::kCp936);
}

}  // namespace
