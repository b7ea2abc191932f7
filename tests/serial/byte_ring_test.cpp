// SPDX-License-Identifier: GPL-3.0-or-later
// The 65536-byte ring with self-wrapping 16-bit positions.
#include "serial/byte_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ByteRingTest : public ::testing::Test {
 protected:
  void SetUp() override { m_ring->Reset(); }
  std::unique_ptr<ByteRing> m_ring = std::make_unique<ByteRing>();
};

TEST_F(ByteRingTest, HoldsExactly65536BytesAndDropsThe65537th) {
  for (int i = 0; i < 65536; ++i) ASSERT_TRUE(m_ring->Push(static_cast<uint8_t>(i)));
  EXPECT_EQ(m_ring->count, 65536);
  EXPECT_EQ(m_ring->writePos, m_ring->readPos);  // full: positions meet
  EXPECT_FALSE(m_ring->Push(0xEE));
  EXPECT_EQ(m_ring->count, 65536);
  uint8_t b = 0;
  for (int i = 0; i < 65536; ++i) {
    ASSERT_TRUE(m_ring->Pop(b));
    ASSERT_EQ(b, static_cast<uint8_t>(i)) << i;  // the dropped byte left no trace
  }
  EXPECT_FALSE(m_ring->Pop(b));
  EXPECT_EQ(m_ring->count, 0);
}

TEST_F(ByteRingTest, PositionsWrapAndOrderSurvives) {
  // Keep a few bytes in flight while the positions go round twice.
  uint8_t b = 0;
  uint32_t pushed = 0, popped = 0;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(m_ring->Push(static_cast<uint8_t>(pushed++)));
  while (popped < 140000) {
    ASSERT_TRUE(m_ring->Push(static_cast<uint8_t>(pushed++)));
    ASSERT_TRUE(m_ring->Pop(b));
    ASSERT_EQ(b, static_cast<uint8_t>(popped++));
  }
  EXPECT_EQ(m_ring->count, 5);
  EXPECT_EQ(m_ring->writePos, static_cast<uint16_t>(pushed));
  EXPECT_EQ(m_ring->readPos, static_cast<uint16_t>(popped));
}

TEST_F(ByteRingTest, EmptyRingGivesNothingAndResetEmptiesAFullOne) {
  uint8_t b = 0x5A;
  EXPECT_FALSE(m_ring->Pop(b));
  EXPECT_EQ(b, 0x5A);
  for (int i = 0; i < 70000; ++i) m_ring->Push(1);
  m_ring->capacity = 0;  // whatever state it was left in
  m_ring->Reset();
  EXPECT_EQ(m_ring->count, 0);
  EXPECT_EQ(m_ring->capacity, 65536);
  EXPECT_EQ(m_ring->writePos, 0);
  EXPECT_EQ(m_ring->readPos, 0);
  EXPECT_FALSE(m_ring->Pop(b));
  EXPECT_TRUE(m_ring->Push(2));
}

// Blocks in and out across the wrap of the positions, into a ring with
// little room and into a full one: the same bytes in the same order as one
// Push and Pop at a time would give, and what finds no room dropped.
TEST_F(ByteRingTest, BlocksInAndOutKeepOrderAcrossTheWrapAndDropWhatDoesNotFit) {
  const struct {
    const char* name;
    uint16_t start;  // where both positions stand before
    int32_t held;    // bytes already in the ring
    int32_t pushed;  // block size
    int32_t stored;  // bytes that fit
  } cases[] = {
      {"middle", 100, 0, 4096, 4096},
      {"across the wrap", 65000, 0, 4096, 4096},
      {"ending at the wrap", 65536 - 4096, 0, 4096, 4096},
      {"little room", 65530, 65536 - 10, 4096, 10},
      {"full", 7, 65536, 4096, 0},
      {"empty block", 3, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_ring->Reset();
    m_ring->writePos = m_ring->readPos = c.start;
    std::vector<uint8_t> held(static_cast<size_t>(c.held));
    for (size_t i = 0; i < held.size(); ++i) held[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(m_ring->PushSome(held.data(), c.held), c.held);
    std::vector<uint8_t> block(static_cast<size_t>(c.pushed));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 13 + 1);
    EXPECT_EQ(m_ring->PushSome(block.data(), c.pushed), c.stored);
    EXPECT_EQ(m_ring->count, c.held + c.stored);

    std::string out = "before:";
    EXPECT_EQ(m_ring->PopAll(out), c.held + c.stored);
    std::string expected = "before:";
    expected.append(held.begin(), held.end());
    expected.append(block.begin(), block.begin() + c.stored);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(m_ring->count, 0);
    EXPECT_EQ(m_ring->readPos, m_ring->writePos);
    uint8_t b = 0;
    EXPECT_FALSE(m_ring->Pop(b));
  }
}

}  // namespace
