// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A series reduced to the pixel columns of the plot: per column the least
// and greatest value that falls in it, and the first and last (to join a
// column to its neighbours). A frame then fills one span of rows per
// column (plot/column_spans.h), whatever the number of points.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/plot_options.h"
#include "plot/point_ring.h"

namespace plot {

struct ColumnRange {
  bool empty = true;
  double min = 0, max = 0;
  double first = 0, last = 0;
};

// Pixel columns of equal width along x. A point's column is one rule,
// floor((x - origin) * perColumn), so the columns of a frame reduced in
// parts (plot/column_cache.h) are those reduced at once; the frame shows
// columns first..first+count-1.
struct ColumnGrid {
  double origin = 0;
  double perColumn = 0;  // columns per unit of x; 0 takes nothing
  std::int64_t first = 0;
  int count = 0;
  std::int64_t IndexOf(double x) const;
  // Where column `index` begins.
  double XOf(std::int64_t index) const { return origin + static_cast<double>(index) / perColumn; }
};

class ColumnReducer {
 public:
  // `columns` columns of equal width over [xFrom, xTo); points outside are left out.
  ColumnReducer(double xFrom, double xTo, int columns);
  explicit ColumnReducer(const ColumnGrid& grid);
  bool Takes(double x) const;
  // The column of an x it takes, from 0; never less for a greater x.
  std::size_t ColumnOf(double x) const {
    return static_cast<std::size_t>(m_grid.IndexOf(x) - m_grid.first);
  }
  // Points in ascending x.
  void Add(double x, double value);
  // A run of points in ascending x, all in `column`.
  void AddRun(std::size_t column, double first, double last, const ValueRange& values);
  const std::vector<ColumnRange>& Columns() const { return m_columns; }

 private:
  ColumnGrid m_grid;
  std::vector<ColumnRange> m_columns;
};

// The columns a ColumnReducer makes of every point of `ring` (in ascending
// x), found by searching the ring's runs of a column and taking their
// extremes from its tree: the work grows with the columns and the logarithm
// of the points per column, not with the points.
std::vector<ColumnRange> ReduceRing(const PointRing& ring, XAxis axis, const ColumnGrid& grid);
std::vector<ColumnRange> ReduceRing(const PointRing& ring, XAxis axis, double xFrom, double xTo,
                                    int columns);

}  // namespace plot
