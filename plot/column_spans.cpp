// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/column_spans.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace plot {

namespace {

// Each column's rows so far, as whole rows held in doubles (no overflow
// for values far off the plot).
struct RowRange {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Take(double row) {
    low = std::min(low, row);
    high = std::max(high, row);
  }
};

// A join's part in one column runs from `centre` (at the column's middle)
// to `edge` (at its side). A row exactly on the edge goes to the column on
// the edge's right, so two neighbours never share a row and never leave a
// gap, and a line rising a row a column is one row in each.
void TakeJoin(RowRange& rows, double centre, double edge, bool edgeOnLeft) {
  rows.Take(std::round(centre));
  if (edge > centre) {
    rows.Take(edgeOnLeft ? std::floor(edge) : std::ceil(edge) - 1);
  } else if (edge < centre) {
    rows.Take(edgeOnLeft ? std::ceil(edge) : std::floor(edge) + 1);
  }
}

}  // namespace

std::vector<PixelSpan> ColumnSpans(const std::vector<ColumnRange>& columns, const RowScale& scale,
                                   int clipTop, int clipBottom) {
  const std::size_t count = columns.size();
  std::vector<RowRange> rows(count);

  bool joined = false;  // a column before this one had points
  std::size_t previous = 0;
  double previousLast = 0;
  for (std::size_t c = 0; c < count; ++c) {
    const ColumnRange& column = columns[c];
    if (column.empty) continue;
    rows[c].Take(std::round(scale.Row(column.min)));
    rows[c].Take(std::round(scale.Row(column.max)));
    const double first = scale.Row(column.first);
    if (joined) {
      // The join from the previous column's last value to this one's first
      // crosses the empty columns between them, each taking its own width.
      const auto rowAt = [&](double x) {
        return previousLast + (x - static_cast<double>(previous)) * (first - previousLast) /
                                  (static_cast<double>(c) - static_cast<double>(previous));
      };
      for (std::size_t k = previous; k <= c; ++k) {
        const double middle = static_cast<double>(k);
        if (k > previous) TakeJoin(rows[k], rowAt(middle), rowAt(middle - 0.5), true);
        if (k < c) TakeJoin(rows[k], rowAt(middle), rowAt(middle + 0.5), false);
      }
    }
    joined = true;
    previous = c;
    previousLast = scale.Row(column.last);
  }

  std::vector<PixelSpan> spans(count);
  const double top = clipTop;
  const double bottom = clipBottom;
  for (std::size_t c = 0; c < count; ++c) {
    // A column no line reaches keeps its infinite bounds and is left out
    // with those beyond the clip.
    if (!(rows[c].high >= top && rows[c].low <= bottom)) continue;
    spans[c].empty = false;
    spans[c].top = static_cast<int>(std::max(rows[c].low, top));
    spans[c].bottom = static_cast<int>(std::min(rows[c].high, bottom));
  }
  return spans;
}

}  // namespace plot
