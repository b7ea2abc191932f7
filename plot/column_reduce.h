// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A series reduced to the pixel columns of the plot: per column the least
// and greatest value that falls in it, and the first and last (to join a
// column to its neighbours). A frame then draws at most two lines per
// column, whatever the number of points.
#include <cstddef>
#include <vector>

namespace plot {

struct ColumnRange {
  bool empty = true;
  double min = 0, max = 0;
  double first = 0, last = 0;
};

class ColumnReducer {
 public:
  // `columns` columns of equal width over [xFrom, xTo); points outside are left out.
  ColumnReducer(double xFrom, double xTo, int columns);
  // Points in ascending x.
  void Add(double x, double value);
  const std::vector<ColumnRange>& Columns() const { return m_columns; }

 private:
  double m_xFrom;
  double m_xTo;
  double m_perColumn;  // columns per unit of x
  std::vector<ColumnRange> m_columns;
};

}  // namespace plot
