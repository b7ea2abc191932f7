// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A series' pixel columns kept from frame to frame. The frame's columns lie
// on a grid of x that stays put while the points move on (FitGrid), so the
// picture moves by whole columns and a column that no new point can reach
// and no old point has left is reduced once, not at every frame. A frame
// then reduces only the newest columns and the oldest, part gone.
#include <cstdint>
#include <deque>
#include <vector>

#include "plot/column_reduce.h"

namespace plot {

// The grid showing kept x from `xMin` to `xMax` in `columns` columns: the
// newest x in the last column and no kept x left out. Its width is
// `previousWidth` (x per column) while that still holds the span and wastes
// little of the plot, so it stays put from frame to frame.
ColumnGrid FitGrid(double xMin, double xMax, int columns, double previousWidth);
inline double GridWidth(const ColumnGrid& grid) {
  return grid.perColumn > 0 ? 1 / grid.perColumn : 0;
}

class ColumnCache {
 public:
  // The columns of `grid` for the points of `ring`, in ascending x; the
  // same as ReduceRing(ring, axis, grid).
  const std::vector<ColumnRange>& Reduce(const PointRing& ring, XAxis axis, const ColumnGrid& grid);
  // Reduces everything anew at the next frame (the points were replaced).
  void Forget();
  // How many columns the last Reduce reduced from the ring.
  int LastReduced() const { return m_nLastReduced; }

 private:
  void Keep(const std::vector<ColumnRange>& columns, std::int64_t firstIndex, std::int64_t from,
            std::int64_t to);

  XAxis m_axis = XAxis::kSample;
  double m_origin = 0;
  double m_perColumn = 0;
  double m_newestX = 0;
  // Final columns from grid index m_keptFirst on, without gaps.
  std::int64_t m_keptFirst = 0;
  std::deque<ColumnRange> m_kept;
  std::vector<ColumnRange> m_frame;
  int m_nLastReduced = 0;
};

}  // namespace plot
