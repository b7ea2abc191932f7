// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/escape_remover.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Feeds byte strings holding terminal escape sequences to an EscapeRemover and compares what is
// left with the text that should be shown. A table row goes through RemoveInPieces whole, split in
// two at each inner position, and one byte at a time. The output must be the same each way: a
// sequence may be cut between two calls, so the remover has to carry its state from one to the
// next.
struct RemoveCase {
  const char* name;
  std::string bytes;
  std::string kept;
  bool inSequenceAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RemoveCase.
void PrintTo(const RemoveCase& c, std::ostream* os) {
  *os << c.name;
}

// Cuts must ascend and stay within the text. "ab\x1B[3" with the cut 3 is fed as "ab\x1B" and "[3"
// to the same remover. A null inSequence skips the question about its state.
std::string RemoveInPieces(const std::string& bytes, const std::vector<size_t>& cuts,
                           bool* inSequence) {
  receive::EscapeRemover remover;
  std::string out;
  size_t from = 0;
  for (size_t cut : cuts) {
    remover.Remove(std::string_view(bytes).substr(from, cut - from), out);
    from = cut;
  }
  remover.Remove(std::string_view(bytes).substr(from), out);
  if (inSequence != nullptr) *inSequence = remover.InSequence();
  return out;
}

class EscapeRemoverTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(EscapeRemoverTest, RemovesTheSameInOneBatchAndCutAtEveryByte) {
  const RemoveCase& c = GetParam();
  bool inSequence = false;
  EXPECT_EQ(RemoveInPieces(c.bytes, {}, &inSequence), c.kept);
  EXPECT_EQ(inSequence, c.inSequenceAfter);
  std::vector<size_t> everyByte;
  for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
    EXPECT_EQ(RemoveInPieces(c.bytes, {cut}, nullptr), c.kept) << "cut " << cut;
    everyByte.push_back(cut);
  }
  EXPECT_EQ(RemoveInPieces(c.bytes, everyByte, nullptr), c.kept);
}

// A literal is split after \x1B where a hex digit follows, since a hex escape takes in all the hex
// digits after it: "\x1B7a" would be one number.
const RemoveCase kCases[] = {
    {"PlainTextUntouched", "boot: ok\r\n\x07\t\xC4\xE3", "boot: ok\r\n\x07\t\xC4\xE3", false},
    {"SgrColours", "\x1B[1;32mOK\x1B[0m done", "OK done", false},
    {"CsiWithPrivateParameters", "a\x1B[?25lb\x1B[2Jc\x1B[10;20Hd", "abcd", false},
    {"CsiWithIntermediate", "a\x1B[1 qb", "ab", false},
    {"OscEndedByBel", "\x1B]0;title\x07prompt$ ", "prompt$ ", false},
    {"OscEndedByStringTerminator", "\x1B]8;;http://x\x1B\\link\x1B]8;;\x1B\\", "link", false},
    {"OscWithUtf8Title", "\x1B]2;\xE4\xBD\xA0\x07ok", "ok", false},
    {"DcsAndApcStrings", "\x1BPq#0\x1B\\a\x1B_x\x1B\\b", "ab", false},
    {"SingleCharacterEscapes",
     "\x1B"
     "7a\x1B"
     "8b\x1B"
     "cc\x1BMd\x1B=",
     "abcd", false},
    {"EscapeWithIntermediate", "\x1B(Ba\x1B)0b\x1B#8", "ab", false},
    // A control character inside a CSI ends it and is shown.
    {"LineFeedEndsABrokenCsi", "\x1B[12\nrest", "\nrest", false},
    {"EscInsideCsiStartsAnother", "\x1B[1\x1B[2mx", "x", false},
    {"EscBeforeControlIsDropped", "\x1B\n", "\n", false},
    {"EscEscStartsAgain", "\x1B\x1B[0mx", "x", false},
    // A string whose end was lost ends at a line feed, which is shown.
    {"UnterminatedOscEndsAtLineFeed", "\x1B]0;lost\nnext", "\nnext", false},
    {"EscInsideStringStartsASequence", "\x1B]0;t\x1B[31mred", "red", false},
    {"SequenceOpenAtTheEnd", "ab\x1B[3", "ab", true},
    {"OscOpenAtTheEnd", "ab\x1B]0;ti", "ab", true},
};

// The name becomes part of the test's name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeRemoverTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
