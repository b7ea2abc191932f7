// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/content_rules.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

using send::CheckSendContent;
using send::MAX_SEND_TEXT;

TEST(ContentRules, ByteCountHint) {
  struct Case {
    std::u16string_view content;
    bool hexMode;
    size_t count;
    std::u16string_view hint;
  };
  // The count is of bytes to send, not of characters typed: 41 42 is two bytes in hex mode but
  // five as text, and 中文 takes four bytes as text.
  const Case cases[] = {
      {u"AB", false, 2, u"待发送字符个数: 2"},     {u"41 42", true, 2, u"待发送字符个数: 2"},
      {u"41 42", false, 5, u"待发送字符个数: 5"},  {u"中文", false, 4, u"待发送字符个数: 4"},
      {u"a\r\nb", false, 4, u"待发送字符个数: 4"}, {u"", true, 0, u"待发送字符个数: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << platform::EncodeUtf8(c.content) << (c.hexMode ? " (hex)" : ""));
    // A copy, because CheckSendContent takes the string by reference and can empty it.
    std::u16string content(c.content);
    const send::ContentCheck check = CheckSendContent(content, c.hexMode, true);
    EXPECT_FALSE(check.tooLong);
    EXPECT_TRUE(check.message.empty());
    EXPECT_EQ(check.byteCount, c.count);
    EXPECT_EQ(check.hint, c.hint);
    EXPECT_EQ(content, c.content) << "content within the limit is kept";
  }
}

TEST(ContentRules, LimitIsCountedInUtf16Units) {
  struct Case {
    size_t units;
    char16_t fill;
    bool hasLimit;
    bool tooLong;
  };
  // The edge is tested on both sides, at 8092 and 8093 units. The last row is a thousand over and
  // still passes, as no limit applies to it.
  const Case cases[] = {
      {MAX_SEND_TEXT, u'A', true, false},
      {MAX_SEND_TEXT + 1, u'A', true, true},
      // Two bytes per character: 16184 bytes are still within the limit.
      {MAX_SEND_TEXT, u'中', true, false},
      {MAX_SEND_TEXT + 1, u'中', true, true},
      {MAX_SEND_TEXT + 1000, u'A', false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.units << " units of U+" << std::hex << int(c.fill)
                                    << (c.hasLimit ? "" : " without limit"));
    std::u16string content(c.units, c.fill);
    const send::ContentCheck check = CheckSendContent(content, false, c.hasLimit);
    EXPECT_EQ(check.tooLong, c.tooLong);
    if (c.tooLong) {
      EXPECT_EQ(check.message, u"发送的内容太长，请不超过8092字节");
      // Content over the limit is thrown away as a whole, not cut to fit, and the hint is then
      // that of an empty text.
      EXPECT_TRUE(content.empty());
      EXPECT_EQ(check.hint, u"待发送字符个数: 0");
    } else {
      EXPECT_EQ(content.size(), c.units);
      // 中 is one UTF-16 unit but two bytes, so the byte count may reach twice the limit in units.
      EXPECT_EQ(check.byteCount, c.units * (c.fill == u'A' ? 1 : 2));
    }
  }
}

}  // namespace
