// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/stream_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

namespace {

using receive::StreamDecoder;
using receive::TextEncoding;

struct DecodeCase {
  const char* name;
  TextEncoding encoding;
  std::string bytes;
  std::u16string expected;
  size_t heldAfter;  // bytes still waiting for the rest of a character
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

std::u16string DecodeInPieces(TextEncoding encoding, const std::string& bytes,
                              const std::vector<size_t>& cuts, size_t* held) {
  StreamDecoder decoder(encoding);
  std::u16string out;
  size_t from = 0;
  for (size_t cut : cuts) {
    decoder.Append(std::string_view(bytes).substr(from, cut - from), out);
    from = cut;
  }
  decoder.Append(std::string_view(bytes).substr(from), out);
  if (held != nullptr) *held = decoder.Held().size();
  return out;
}

class StreamDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(StreamDecoderTest, DecodesTheSameInOneBatchAndCutAtEveryByte) {
  const DecodeCase& c = GetParam();
  size_t held = 0;
  EXPECT_EQ(DecodeInPieces(c.encoding, c.bytes, {}, &held), c.expected);
  EXPECT_EQ(held, c.heldAfter);
  // Every single cut, and every byte a batch of its own.
  for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
    EXPECT_EQ(DecodeInPieces(c.encoding, c.bytes, {cut}, nullptr), c.expected) << "cut " << cut;
  }
  std::vector<size_t> everyByte;
  for (size_t cut = 1; cut < c.bytes.size(); ++cut) everyByte.push_back(cut);
  EXPECT_EQ(DecodeInPieces(c.encoding, c.bytes, everyByte, nullptr), c.expected);
}

constexpr auto kUtf8 = TextEncoding::kUtf8;
constexpr auto kGb = TextEncoding::kGb18030;

const DecodeCase kCases[] = {
    // UTF-8
    {"Utf8Ascii", kUtf8, "ab\r\nc", u"ab\nc", 0},
    {"Utf8NulShowsNothing", kUtf8, std::string("a\0b", 3), u"ab", 0},
    {"Utf8TwoThreeFourBytes", kUtf8, "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80", u"é你😀", 0},
    {"Utf8Boundaries", kUtf8, "\xC2\x80\xDF\xBF\xEF\xBF\xBD\xF4\x8F\xBF\xBF",
     u"\u0080\u07FF\uFFFD\U0010FFFF", 0},
    {"Utf8LastCharacterWaits", kUtf8, "a\xE4\xBD", u"a", 2},
    {"Utf8LoneContinuationBytes", kUtf8,
     "\x80\xBF"
     "a",
     u"\uFFFD\uFFFDa", 0},
    {"Utf8NeverUsedBytes", kUtf8,
     "\xC0\xC1\xF5\xFF"
     "a",
     u"\uFFFD\uFFFD\uFFFD\uFFFDa", 0},
    {"Utf8OverlongTwoBytes", kUtf8,
     "\xC0\xAF"
     "a",
     u"\uFFFD\uFFFDa", 0},
    {"Utf8OverlongThreeBytes", kUtf8,
     "\xE0\x80\xAF"
     "a",
     u"\uFFFD\uFFFD\uFFFDa", 0},
    {"Utf8OverlongFourBytes", kUtf8, "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
    {"Utf8Surrogate", kUtf8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 0},
    {"Utf8AboveLastCode", kUtf8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
    // A cut-off sequence: its bytes are replaced, the next start decodes.
    {"Utf8TruncatedThenAscii", kUtf8,
     "\xE4\xBD"
     "a",
     u"\uFFFD\uFFFDa", 0},
    {"Utf8TruncatedThenNewStart", kUtf8, "\xE4\xE4\xBD\xA0", u"\uFFFD你", 0},
    {"Utf8TruncatedBeforeLineBreak", kUtf8, "\xF0\x9F\n", u"\uFFFD\uFFFD\n", 0},
    // GB18030
    {"GbAsciiAndPairs", kGb, "a\xC4\xE3\xA2\xE3\r\n", u"a你€\n", 0},
    {"GbFourBytes", kGb, "\x81\x30\x81\x30\x94\x39\xFC\x36", u"\u0080😀", 0},
    {"GbPairWithAsciiTrail", kGb, "\xA1\x40", u"\uE4C6", 0},
    {"GbLastCharacterWaits", kGb, "x\x94\x39\xFC", u"x", 3},
    {"GbSingleBytesNeverUsed", kGb,
     "\x80\xFF"
     "a",
     u"\uFFFD\uFFFDa", 0},
    {"GbLeadBeforeLineBreak", kGb, "\xC4\n", u"\uFFFD\n", 0},
    // A lead, a digit, then no lead: the digit is a character of its own.
    {"GbBrokenFourByteKeepsItsDigit", kGb,
     "\x81\x30"
     "a",
     u"\uFFFD0a", 0},
    // A lead, a digit, a lead, then no digit: the second lead pairs with what follows.
    {"GbBrokenFourByteResyncsAtTheNextLead", kGb, "\x81\x30\xC4\xE3", u"\uFFFD0你", 0},
    // Four bytes of the right form that no code stands for: the lead is
    // wrong, and decoding starts again after it, which shows the digits.
    {"GbUnassignedFourBytes", kGb,
     "\x84\x31\xA5\x30"
     "a",
     u"\uFFFD1\uFFFD0a", 0},
    // The last code GB18030 has, the four bytes after it, then a pair.
    {"GbLastCodeThenFourBytesBeyondIt", kGb, "\xE3\x32\x9A\x35\xE3\x32\x9A\x36\xC4\xE3",
     u"\U0010FFFF\uFFFD2\uFFFD6你", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, StreamDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The GB18030 pair table is shared by every decoder of the process: two
// decoders that meet it for the first time on two threads at once both read
// it whole (ThreadSanitizer sees a race if its filling is not guarded).
TEST(StreamDecoderThreads, TwoDecodersOnTwoThreadsGetTheSameText) {
  std::string everyPair;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      everyPair += static_cast<char>(lead);
      everyPair += static_cast<char>(trail);
    }
  }
  std::u16string texts[2];
  {
    std::jthread first([&] { StreamDecoder(kGb).Append(everyPair, texts[0]); });
    std::jthread second([&] { StreamDecoder(kGb).Append(everyPair, texts[1]); });
  }
  std::u16string alone;
  StreamDecoder(kGb).Append(everyPair, alone);
  EXPECT_EQ(texts[0], alone);
  EXPECT_EQ(texts[1], alone);
}

}  // namespace
