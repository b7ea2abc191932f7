// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/point_ring.h"

#include <algorithm>

namespace plot {

namespace {

// Holds a series' newest points in a ring of slots and finds the extremes of any run of them. A
// push writes one slot, rescans its block and rebuilds the path up to the root, so the tree
// matches the points before the next query. A query turns positions by age into slots, splits the
// run where the ring wraps, and joins the scanned ends with tree nodes; an empty range changes
// nothing it is joined to.
void Join(ValueRange& range, const ValueRange& other) {
  range.min = std::min(range.min, other.min);
  range.max = std::max(range.max, other.max);
}

std::size_t BlocksFor(std::size_t slots) {
  return std::max<std::size_t>((slots + PointRing::kBlock - 1) / PointRing::kBlock, 1);
}

}  // namespace

PointRing::PointRing(std::size_t capacity)
    : m_capacity(capacity), m_nBlocks(BlocksFor(capacity)), m_tree(2 * m_nBlocks) {}

void PointRing::Push(const SeriesPoint& point) {
  std::size_t slot = m_oldest;
  if (m_points.size() < m_capacity) {
    slot = m_points.size();
    m_points.push_back(point);
  } else {
    m_points[m_oldest] = point;
    m_oldest = (m_oldest + 1) % m_points.size();
  }
  SummarizeBlock(slot / kBlock);
}

void PointRing::SetCapacity(std::size_t capacity) {
  std::vector<SeriesPoint> kept;
  const std::size_t from = Size() > capacity ? Size() - capacity : 0;
  kept.reserve(Size() - from);
  // Copied oldest first, so the oldest is in slot 0 again and a larger capacity can fill by
  // appending.
  for (std::size_t i = from; i < Size(); ++i) kept.push_back(At(i));
  m_points = std::move(kept);
  m_points.shrink_to_fit();
  m_oldest = 0;
  m_capacity = capacity;
  m_nBlocks = BlocksFor(capacity);
  m_tree.assign(2 * m_nBlocks, ValueRange{});
  m_tree.shrink_to_fit();
  SummarizeAll();
}

ValueRange PointRing::Scan(std::size_t from, std::size_t to) const {
  ValueRange range;
  for (std::size_t slot = from; slot < to; ++slot) {
    range.min = std::min(range.min, m_points[slot].value);
    range.max = std::max(range.max, m_points[slot].value);
  }
  return range;
}

ValueRange PointRing::BlockLeaf(std::size_t block) const {
  return Scan(std::min(block * kBlock, m_points.size()),
              std::min((block + 1) * kBlock, m_points.size()));
}

void PointRing::SummarizeBlock(std::size_t block) {
  std::size_t node = m_nBlocks + block;
  // Rescanned, not joined with the new value: the overwritten one may have been the block's
  // extreme.
  m_tree[node] = BlockLeaf(block);
  for (node /= 2; node >= 1; node /= 2) {
    m_tree[node] = m_tree[2 * node];
    Join(m_tree[node], m_tree[2 * node + 1]);
  }
}

void PointRing::SummarizeAll() {
  for (std::size_t block = 0; block < m_nBlocks; ++block)
    m_tree[m_nBlocks + block] = BlockLeaf(block);
  // Downwards, so both children are ready before their parent. With one block, its leaf is the
  // root, node 1, and nothing is left to join.
  for (std::size_t node = m_nBlocks - 1; node >= 1; --node) {
    m_tree[node] = m_tree[2 * node];
    Join(m_tree[node], m_tree[2 * node + 1]);
  }
}

ValueRange PointRing::SlotsOver(std::size_t from, std::size_t to) const {
  // The blocks wholly inside from the tree (a block's leaf covers the slots
  // that exist), the slots at either end scanned.
  const std::size_t firstWhole = (from + kBlock - 1) / kBlock;
  // For slots 10 to 50 of 100, blocks 1 and 2 come from the tree, and 10-15 and 48-49 are scanned.
  const std::size_t endWhole = to == m_points.size() ? (to + kBlock - 1) / kBlock : to / kBlock;
  if (firstWhole >= endWhole) return Scan(from, to);
  ValueRange range = Scan(from, firstWhole * kBlock);
  Join(range, Scan(std::min(endWhole * kBlock, to), to));
  for (std::size_t left = firstWhole + m_nBlocks, right = endWhole + m_nBlocks; left < right;
       left /= 2, right /= 2) {
    // An odd node is a right child: its parent would bring in blocks before the run, so it is
    // joined by itself.
    if ((left & 1U) != 0) Join(range, m_tree[left++]);
    if ((right & 1U) != 0) Join(range, m_tree[--right]);
  }
  return range;
}

ValueRange PointRing::ValuesOver(std::size_t from, std::size_t to) const {
  if (from >= to) return {};
  const std::size_t begin = (m_oldest + from) % m_points.size();
  const std::size_t length = to - from;
  // With 100 points, the oldest in slot 90, the run 5 to 30 begins at slot 95 and splits into
  // 95-99 and 0-19.
  if (begin + length <= m_points.size()) return SlotsOver(begin, begin + length);
  ValueRange range = SlotsOver(begin, m_points.size());
  Join(range, SlotsOver(0, begin + length - m_points.size()));
  return range;
}

}  // namespace plot
