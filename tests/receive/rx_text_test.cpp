// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/rx_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One batch: bytes shown with the hex check box in one state.
struct Batch {
  std::vector<unsigned char> bytes;
  bool hex;
  std::u16string expected;
};

struct DisplayCase {
  const char* name;
  std::vector<Batch> batches;
  int heldAfter;  // g_bLeadBytePending after the last batch
};

// Keeps test names readable: a case prints as its name.
void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.name;
}

class RxTextTest : public ::testing::TestWithParam<DisplayCase> {
 protected:
  void SetUp() override { receive::g_bLeadBytePending = 0; }
};

TEST_P(RxTextTest, BatchesShowExpectedText) {
  const DisplayCase& c = GetParam();
  for (size_t i = 0; i < c.batches.size(); ++i) {
    std::u16string out;
    for (unsigned char b : c.batches[i].bytes) receive::AppendDisplayByte(b, c.batches[i].hex, out);
    EXPECT_EQ(out, c.batches[i].expected) << "batch " << i;
  }
  EXPECT_EQ(receive::g_bLeadBytePending, c.heldAfter);
}

const DisplayCase kCases[] = {
    {"HexEveryRange", {{{0x00, 0x7F, 0x80, 0xFF, 0x0A}, true, u"00 7F 80 FF 0A "}}, 0},
    {"PairInOneBatch", {{{0xC4, 0xE3}, false, u"你"}}, 0},
    {"PairAcrossBatches", {{{0xC4}, false, u""}, {{0xE3}, false, u"你"}}, 0},
    {"LowByteBetweenPairHalves", {{{0xC4, 0x41, 0xE3}, false, u"A你"}}, 0},
    {"NulShowsNothing", {{{'a', 0x00, 'b'}, false, u"ab"}}, 0},
    {"CrLfIsOneBreakLoneCrInvisible", {{{'a', '\r', '\n', 'b', '\r', 'c'}, false, u"a\nbc"}}, 0},
    {"CrAndLfInDifferentBatches", {{{'a', '\r'}, false, u"a"}, {{'\n', 'b'}, false, u"\nb"}}, 0},
    {"Byte0x80IsItsOwnCharacter", {{{0x80}, false, u"\u0080"}}, 0},
    {"HexLeavesHeldByteHeld",
     {{{0xC4}, false, u""}, {{0x41, 0xB0}, true, u"41 B0 "}, {{0xE3}, false, u"你"}},
     0},
    {"HeldByteWaitsPastLowBytes", {{{0xD6, '1', '2'}, false, u"12"}}, 1},
    // 0xFF is no lead byte: each half of the pair is replaced on its own.
    {"InvalidPairIsReplacedAndDisplayGoesOn",
     {{{0xFF, 0xFF, 'x', 0xC4, 0xE3}, false, u"\uFFFD\uFFFDx你"}},
     0},
    {"OddHighByteRunPairsInOrder", {{{0xC4, 0xE3, 0xBA, 0xC3, 0xB0}, false, u"你好"}}, 1},
};

INSTANTIATE_TEST_SUITE_P(Display, RxTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
