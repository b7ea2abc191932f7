// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/column_spans.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace plot {

std::vector<PixelSpan> ColumnSpans(const std::vector<ColumnRange>& columns, const RowScale& scale,
                                   int clipTop, int clipBottom) {
  const std::size_t count = columns.size();
  std::vector<double> low(count, std::numeric_limits<double>::infinity());
  std::vector<double> high(count, -std::numeric_limits<double>::infinity());
  const auto widen = [&](std::size_t column, double a, double b) {
    low[column] = std::min({low[column], a, b});
    high[column] = std::max({high[column], a, b});
  };

  bool joined = false;  // a column before this one had points
  std::size_t previous = 0;
  double previousLast = 0;
  for (std::size_t c = 0; c < count; ++c) {
    const ColumnRange& column = columns[c];
    if (column.empty) continue;
    widen(c, scale.Row(column.min), scale.Row(column.max));
    const double first = scale.Row(column.first);
    if (joined) {
      // Each column the join crosses takes the part of it over its own
      // width, the half next to either end going to that end's column.
      const double from = static_cast<double>(previous);
      const double slope = (first - previousLast) / (static_cast<double>(c) - from);
      for (std::size_t k = previous; k <= c; ++k) {
        const double x0 = std::max(static_cast<double>(k) - 0.5, from);
        const double x1 = std::min(static_cast<double>(k) + 0.5, static_cast<double>(c));
        widen(k, previousLast + (x0 - from) * slope, previousLast + (x1 - from) * slope);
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
    // A row covers [row - 0.5, row + 0.5); a column no line reaches keeps
    // its infinite bounds and is left out with those beyond the clip.
    if (!(high[c] >= top - 0.5 && low[c] < bottom + 0.5)) continue;
    spans[c].empty = false;
    spans[c].top = static_cast<int>(std::lround(std::max(low[c], top)));
    spans[c].bottom = static_cast<int>(std::lround(std::min(high[c], bottom)));
  }
  return spans;
}

}  // namespace plot
