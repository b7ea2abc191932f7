// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/column_reduce.h"

#include <algorithm>
#include <cmath>

namespace plot {

ColumnReducer::ColumnReducer(double xFrom, double xTo, int columns)
    : m_xFrom(xFrom),
      m_xTo(xTo),
      m_perColumn(xTo > xFrom ? std::max(columns, 0) / (xTo - xFrom) : 0),
      m_columns(static_cast<std::size_t>(std::max(columns, 0))) {}

void ColumnReducer::Add(double x, double value) {
  if (!(x >= m_xFrom && x < m_xTo) || m_columns.empty()) return;
  const auto index =
      std::min(static_cast<std::size_t>((x - m_xFrom) * m_perColumn), m_columns.size() - 1);
  ColumnRange& column = m_columns[index];
  if (column.empty) {
    column = {false, value, value, value, value};
    return;
  }
  column.min = std::min(column.min, value);
  column.max = std::max(column.max, value);
  column.last = value;
}

}  // namespace plot
