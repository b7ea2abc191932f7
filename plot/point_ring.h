// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last N points of a series, oldest first, with the least and greatest
// value of any run of them at hand: a segment tree over blocks of kBlock
// slots, updated as a point replaces the oldest. A run's extremes then cost
// two partial blocks and the logarithm of its length, not its length, which
// keeps a frame's reduction to pixel columns independent of N
// (plot/column_reduce.h). The tree adds 2 values per block to the points.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace plot {

struct SeriesPoint {
  std::int64_t sample = 0;  // the number of the line among those that brought values, from 0
  double seconds = 0;       // since the first value
  double value = 0;
};

struct ValueRange {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
};

class PointRing {
 public:
  explicit PointRing(std::size_t capacity);
  void Push(const SeriesPoint& point);
  std::size_t Size() const { return m_points.size(); }
  const SeriesPoint& At(std::size_t i) const {
    // i < Size(): one wrap at most, without a division.
    const std::size_t slot = m_oldest + i;
    return m_points[slot < m_points.size() ? slot : slot - m_points.size()];
  }
  const SeriesPoint& Newest() const { return At(Size() - 1); }
  // The least and greatest value of the points from..to-1, oldest first
  // (empty for from >= to).
  ValueRange ValuesOver(std::size_t from, std::size_t to) const;
  // Keeps the newest `capacity` points.
  void SetCapacity(std::size_t capacity);

  // Slots per leaf of the tree: fewer cost memory and updates, more cost
  // scanning at a run's ends (bench/plot/column_reduce_bench.cpp).
  static constexpr std::size_t kBlock = 16;

 private:
  // Over slots of m_points, not wrapping.
  ValueRange SlotsOver(std::size_t from, std::size_t to) const;
  ValueRange Scan(std::size_t from, std::size_t to) const;
  ValueRange BlockLeaf(std::size_t block) const;
  void SummarizeBlock(std::size_t block);
  void SummarizeAll();

  std::size_t m_capacity;
  std::vector<SeriesPoint> m_points;
  std::size_t m_oldest = 0;  // index of the oldest once the ring is full
  std::size_t m_nBlocks;
  // Leaves (a block's extremes) at m_nBlocks + block, node i joins 2i and 2i+1.
  std::vector<ValueRange> m_tree;
};

}  // namespace plot
