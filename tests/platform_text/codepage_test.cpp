// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using platform::CodePage;
using platform::Decode;
using platform::DecodeAnsi;
using platform::DecodeUtf8;
using platform::Encode;
using platform::EncodeAnsi;
using platform::EncodeUtf8;

// Checks conversion between UTF-16 and CP936, GB18030 and UTF-8, mostly by tables that pair text
// with its exact bytes. A fault does not end a conversion: CP936 encoding writes '?' for a
// character it lacks, decoding writes U+FFFD, and both go on with what follows. A surrogate pair
// counts as one character and so gives one '?', not two. Beyond the tables, a sweep over the
// two-byte grid and a run on four threads test the CP936 converters.
TEST(CodePage, EncodesToCp936) {
  struct Case {
    const char* name;
    std::u16string_view text;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"ascii", u"Hello\r\n", "Hello\r\n"},
      {"GB2312 characters", u"串口", "\xB4\xAE\xBF\xDA"},
      {"GBK-only character", u"丂", "\x81\x40"},
      {"middle dot as Windows maps it", u"\u00B7", "\xA1\xA4"},
      {"euro sign", u"\u20AC", "\x80"},
      {"surrogate pair is one character", u"a\U0001F600b", "a?b"},
      {"CJK extension B", u"\U00020BB7", "?"},
      {"private use", u"\uE000", "?"},
      {"lone high surrogate inside", u"a\xD800z", "a?z"},
      {"lone high surrogate at the end", u"a\xD800", "a?"},
      {"lone low surrogate", u"\xDC00", "?"},
      {"mixed", u"A中\U0001F600文", "A\xD6\xD0?\xCE\xC4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    EXPECT_EQ(EncodeAnsi(c.text), c.bytes);
  }
}

TEST(CodePage, DecodesCp936AndReplacesWhatItCannot) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
  };
  // How much a fault consumes depends on the second byte. AA A1 has a possible trail byte, so the
  // pair becomes one U+FFFD. In 81 FF the second byte cannot be a trail, so each gives its own.
  // Letters and digits after a hex escape are written as escapes too, because C++ would read them
  // as more hex digits.
  const Case cases[] = {
      {"ascii", "AT\r\n", u"AT\r\n"},
      {"pair", "\xC4\xE3", u"你"},
      {"0x80 is the euro sign", "\x80", u"\u20AC"},
      {"0xFF decodes to nothing", "A\xFF\x42", u"A\uFFFDB"},
      {"undefined pair is one replacement", "\xAA\xA1\x31", u"\uFFFD1"},
      {"undefined pair with a letter as trail byte", "\xA1\x41\x31", u"\uFFFD1"},
      {"lead byte before 0xFF stands alone", "\x81\xFF\x31", u"\uFFFD\uFFFD1"},
      {"lead byte does not swallow a line feed", "\xC4\n", u"\uFFFD\n"},
      {"lead byte does not swallow a space", "\xC4 x", u"\uFFFD x"},
      {"lone lead byte at the end", "\xC4\xE3\xC4", u"你\uFFFD"},
      {"decoding goes on after every fault", "\xFF\xC4\xE3\xFF\xC4\xE3", u"\uFFFD你\uFFFD你"},
      {"NUL is a character", std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    EXPECT_EQ(DecodeAnsi(c.bytes), c.text);
  }
}

// Every pair the code page defines decodes to one character that encodes back
// to the same pair: no mapping is lost or one-way.
TEST(CodePage, EveryDefinedPairRoundTrips) {
  // Counted so that a decoder answering U+FFFD to everything cannot pass. The grid has 126 lead
  // bytes by 190 trail bytes, 23940 pairs.
  int defined = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      // 0x7F is no trail byte, so such a pair would not decode to one character as the size check
      // below demands.
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string text = DecodeAnsi(pair);
      ASSERT_EQ(text.size(), 1u) << std::hex << lead << trail;
      // An undefined pair also decodes to one character, U+FFFD, which cannot lead back to the
      // pair.
      if (text[0] == u'\uFFFD') continue;
      ++defined;
      ASSERT_EQ(EncodeAnsi(text), pair) << std::hex << lead << trail;
    }
  }
  // GBK defines 21886 code points; 80 of them are single bytes or not in this grid.
  EXPECT_GT(defined, 21000);
}

TEST(CodePage, ConvertersAreSafeOnManyThreads) {
  const std::string bytes = "A\xC4\xE3\xFF\xD6\xD0\x80";
  const std::u16string text = u"A你\uFFFD中\u20AC";
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized; each thread writes its own element, so no
  // lock is needed. The totals are read after the joins.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5000; ++i) {
        if (DecodeAnsi(bytes) != text || EncodeAnsi(u"A你中") != "A\xC4\xE3\xD6\xD0") {
          ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(CodePage, Utf8) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
  };
  const Case wellFormed[] = {
      {"ascii", "abc", u"abc"},
      {"two bytes", "\xC3\xA9", u"é"},
      {"three bytes", "\xE4\xB8\xAD", u"中"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : wellFormed) {
    SCOPED_TRACE(testing::Message() << c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.text);
    EXPECT_EQ(EncodeUtf8(c.text), c.bytes);
  }
  // Checked in one direction, as U+FFFD does not encode back to the faulty bytes. Each bad byte
  // here gives its own U+FFFD: the cut E4 B8 gives two, the encoded surrogate three.
  const Case malformed[] = {
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"cut sequence at the end", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : malformed) {
    SCOPED_TRACE(testing::Message() << c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.text);
  }
  // UTF-8 can hold U+FFFD, so a lone surrogate becomes its three bytes EF BF BD rather than '?'.
  EXPECT_EQ(EncodeUtf8(u"a\xDC00"), "a\xEF\xBF\xBD");
}

// Each code page a device's text may use, both ways: what CP936 lacks is
// '?' there, GB18030 holds all of it (some characters of one UTF-16 unit
// as four bytes).
TEST(CodePage, ChosenCodePagesBothWays) {
  struct Case {
    CodePage page;
    std::u16string_view text;
    std::string_view bytes;
  };
  // The euro sign is A2 E3 in GB18030 but the single byte 80 in CP936. U+0080 is one UTF-16 unit
  // yet takes four bytes, 81 30 81 30.
  const Case cases[] = {
      {CodePage::kCp936, u"a你", "a\xC4\xE3"},
      {CodePage::kCp936, u"\u00E9\U0001F600", "\xA8\xA6?"},
      {CodePage::kGb18030, u"a你€", "a\xC4\xE3\xA2\xE3"},
      {CodePage::kGb18030, u"\u0080\U0001F600", "\x81\x30\x81\x30\x94\x39\xFC\x36"},
      {CodePage::kUtf8, u"a你", "a\xE4\xBD\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.page) << " " << c.bytes);
    EXPECT_EQ(Encode(c.page, c.text), c.bytes);
    // A '?' in the bytes marks a lost character, so the way back is skipped; a text with a real
    // question mark would be skipped too.
    if (c.bytes.find('?') == std::string_view::npos) {
      EXPECT_EQ(Decode(c.page, c.bytes), c.text);
    }
  }
  // The byte that is the euro sign in CP936 is a fault here, and the x after it must survive.
  EXPECT_EQ(Decode(CodePage::kGb18030, "\x80x"), u"\uFFFDx");
}

}  // namespace
