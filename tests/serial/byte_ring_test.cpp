// The 65536-byte ring with self-wrapping 16-bit positions.
#include "serial/byte_ring.h"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
