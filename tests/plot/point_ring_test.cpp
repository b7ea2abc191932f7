// SPDX-License-Identifier: GPL-3.0-or-later
// The ring of a series' last points and the extremes of any run of them,
// against a scan of the run: before the ring is full, across its wrap, with
// capacities on and off a block's edge, and after the capacity changes.
#include "plot/point_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using plot::PointRing;
using plot::ValueRange;

ValueRange Scanned(const PointRing& ring, std::size_t from, std::size_t to) {
  ValueRange range;
  for (std::size_t i = from; i < to; ++i) {
    range.min = std::min(range.min, ring.At(i).value);
    range.max = std::max(range.max, ring.At(i).value);
  }
  return range;
}

// Every run for small rings, random runs (long and short) for large ones.
void ExpectRunsMatch(const PointRing& ring, std::mt19937& random, const std::string& where) {
  const std::size_t size = ring.Size();
  const auto check = [&](std::size_t from, std::size_t to) {
    const ValueRange got = ring.ValuesOver(from, to);
    const ValueRange expected = Scanned(ring, from, to);
    ASSERT_EQ(got.min, expected.min) << where << " run " << from << ".." << to;
    ASSERT_EQ(got.max, expected.max) << where << " run " << from << ".." << to;
  };
  if (size <= 70) {
    for (std::size_t from = 0; from <= size; ++from) {
      for (std::size_t to = 0; to <= size; ++to) check(from, to);
    }
    return;
  }
  std::uniform_int_distribution<std::size_t> index(0, size);
  for (int run = 0; run < 300; ++run) {
    const std::size_t from = index(random);
    const std::size_t to = run % 2 == 0 ? index(random) : std::min(size, from + run % 40);
    check(from, to);
  }
  check(0, size);
}

struct RingCase {
  std::size_t capacity;
  std::size_t pushes;
};

TEST(PlotPointRingTest, ExtremesOfAnyRunMatchAScan) {
  // On and off the tree's block size, not full, just full, wrapped once or often.
  const std::size_t block = PointRing::kBlock;
  const RingCase cases[] = {
      {1, 5},
      {block - 1, block - 3},
      {block, block},
      {block + 1, 3 * block + 2},
      {50, 37},
      {50, 50 * 7 + 13},
      {1000, 999},
      {1000, 4321},
      {100000, 100000 + 54321},
  };
  std::mt19937 random(38);
  std::normal_distribution<double> value(0, 100);
  for (const RingCase& test : cases) {
    PointRing ring(test.capacity);
    for (std::size_t i = 0; i < test.pushes; ++i) {
      // Repeated values too: a run's extremes may come from several points.
      const double v = i % 5 == 0 ? 7.0 : value(random);
      ring.Push({static_cast<std::int64_t>(i), 0.001 * static_cast<double>(i), v});
    }
    ASSERT_EQ(ring.Size(), std::min(test.capacity, test.pushes));
    ExpectRunsMatch(
        ring, random,
        "capacity " + std::to_string(test.capacity) + " pushes " + std::to_string(test.pushes));
  }
}

TEST(PlotPointRingTest, ExtremesFollowAChangeOfCapacity) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1000, 1000);
  PointRing ring(300);
  std::int64_t sample = 0;
  const auto push = [&](int count) {
    for (int i = 0; i < count; ++i) ring.Push({sample++, 0, value(random)});
  };
  push(1000);
  // Shorter keeps the newest; longer lets the ring grow again before it wraps.
  const std::size_t capacities[] = {120, 121, 2000, 50, 300};
  for (const std::size_t capacity : capacities) {
    ring.SetCapacity(capacity);
    ExpectRunsMatch(ring, random, "set to " + std::to_string(capacity));
    push(static_cast<int>(capacity) + 33);
    ASSERT_EQ(ring.Size(), capacity);
    EXPECT_EQ(ring.Newest().sample, sample - 1);
    ExpectRunsMatch(ring, random, "pushed after " + std::to_string(capacity));
  }
}

}  // namespace
