// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pixel rows a series' line covers in each pixel column of the plot:
// the column's own spread from least to greatest value, and the halves of
// the joins to its neighbours (a join across empty columns crosses them).
// A column's rows are one run, so a frame fills one span per column and
// series and its cost does not follow how many points a column holds.
#include <vector>

#include "plot/column_reduce.h"

namespace plot {

// Values to pixel rows: `bottomRow` shows `valueAtBottom`, rows grow
// downwards as values fall.
struct RowScale {
  double bottomRow = 0;
  double valueAtBottom = 0;
  double rowsPerUnit = 1;
  double Row(double value) const { return bottomRow - (value - valueAtBottom) * rowsPerUnit; }
};

// Rows `top` to `bottom`, both drawn.
struct PixelSpan {
  bool empty = true;
  int top = 0;
  int bottom = 0;
};

// A span per column of `columns`, cut to the rows `clipTop`..`clipBottom`.
std::vector<PixelSpan> ColumnSpans(const std::vector<ColumnRange>& columns, const RowScale& scale,
                                   int clipTop, int clipBottom);

}  // namespace plot
