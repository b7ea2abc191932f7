// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/column_cache.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

// A width is kept while the span needs at least this share of the plot:
// as points come at a steady pace the span wavers by a point or two.
constexpr double kKeptSlack = 1.02;
// A new width leaves room for the span to grow a little first.
constexpr double kNewSlack = 1.01;
// The narrowest column, for a span of one x.
constexpr double kNarrowest = 1e-9;

double XOf(const SeriesPoint& point, XAxis axis) {
  return axis == XAxis::kSample ? static_cast<double>(point.sample) : point.seconds;
}

}  // namespace

ColumnGrid FitGrid(double xMin, double xMax, int columns, double previousWidth) {
  if (columns < 1) return {};
  // floor(xMax / w) - floor(xMin / w) < span / w + 1, so a span of at most
  // (columns - 1) widths has its oldest x in the first column or after.
  const double needed = std::max((xMax - xMin) / std::max(columns - 1, 1), kNarrowest);
  const double width = previousWidth >= needed && previousWidth <= needed * kKeptSlack
                           ? previousWidth
                           : needed * kNewSlack;
  ColumnGrid grid{0, 1 / width, 0, columns};
  grid.first = grid.IndexOf(xMax) - (columns - 1);
  return grid;
}

void ColumnCache::Forget() {
  m_kept.clear();
}

const std::vector<ColumnRange>& ColumnCache::Reduce(const PointRing& ring, XAxis axis,
                                                    const ColumnGrid& grid) {
  m_frame.assign(static_cast<std::size_t>(std::max(grid.count, 0)), ColumnRange{});
  m_nLastReduced = 0;
  if (ring.Size() == 0 || grid.count < 1 || !(grid.perColumn > 0)) {
    Forget();
    return m_frame;
  }
  const double newestX = XOf(ring.Newest(), axis);
  // Another grid or axis, or points that start again below the last.
  if (axis != m_axis || grid.origin != m_origin || grid.perColumn != m_perColumn ||
      newestX < m_newestX) {
    Forget();
  }
  m_axis = axis;
  m_origin = grid.origin;
  m_perColumn = grid.perColumn;
  m_newestX = newestX;

  // A column the ring has let go of points from is no longer whole; one
  // scrolled off the left is no longer shown.
  const std::int64_t oldest = grid.IndexOf(XOf(ring.At(0), axis));
  const std::int64_t newest = grid.IndexOf(newestX);
  const std::int64_t gridEnd = grid.first + grid.count;
  while (!m_kept.empty() && (m_keptFirst <= oldest || m_keptFirst < grid.first)) {
    m_kept.pop_front();
    ++m_keptFirst;
  }
  if (m_keptFirst + static_cast<std::int64_t>(m_kept.size()) > gridEnd) Forget();

  const auto reduceOver = [&](std::int64_t from, std::int64_t to) {
    if (from >= to) return;
    ColumnGrid part = grid;
    part.first = from;
    part.count = static_cast<int>(to - from);
    m_nLastReduced += part.count;
    const std::vector<ColumnRange> columns = ReduceRing(ring, axis, part);
    std::copy(columns.begin(), columns.end(), m_frame.begin() + (from - grid.first));
    // Columns wholly in the ring and before the newest point's are final.
    Keep(columns, from, std::max(from, oldest + 1), std::min(to, newest));
  };
  if (m_kept.empty()) {
    reduceOver(grid.first, gridEnd);
    return m_frame;
  }
  const std::int64_t keptEnd = m_keptFirst + static_cast<std::int64_t>(m_kept.size());
  std::copy(m_kept.begin(), m_kept.end(), m_frame.begin() + (m_keptFirst - grid.first));
  // Columns before the oldest point's hold nothing and stay empty.
  reduceOver(std::max(grid.first, oldest), m_keptFirst);
  reduceOver(keptEnd, gridEnd);
  return m_frame;
}

void ColumnCache::Keep(const std::vector<ColumnRange>& columns, std::int64_t firstIndex,
                       std::int64_t from, std::int64_t to) {
  if (from >= to) return;
  const std::int64_t keptEnd = m_keptFirst + static_cast<std::int64_t>(m_kept.size());
  if (m_kept.empty()) {
    m_keptFirst = from;
  } else if (from != keptEnd) {
    return;  // kept columns stay one run; the left end's are never final
  }
  for (std::int64_t index = from; index < to; ++index) {
    m_kept.push_back(columns[static_cast<std::size_t>(index - firstIndex)]);
  }
}

}  // namespace plot
