// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/column_reduce.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

// Sorts points into equal-width columns along x, keeping per column the extremes and the end
// values. Both constructors and both ReduceRing forms come down to a ColumnGrid, whose IndexOf
// decides a point's column. ReduceRing narrows the ring to the grid by binary search, then goes
// run by run, handing AddRun each column's points in one piece. This relies on ascending x: the
// searches need it, and so do the first and last values.
ColumnGrid GridOver(double xFrom, double xTo, int columns) {
  columns = std::max(columns, 0);
  return {xFrom, xTo > xFrom ? columns / (xTo - xFrom) : 0, 0, columns};
}

}  // namespace

// Floor rather than the cast's truncation: with origin 0 and perColumn 2, x = -0.25 falls in
// column -1, where truncating -0.5 would put it in column 0 beside 0.25.
std::int64_t ColumnGrid::IndexOf(double x) const {
  return static_cast<std::int64_t>(std::floor((x - origin) * perColumn));
}

ColumnReducer::ColumnReducer(double xFrom, double xTo, int columns)
    : ColumnReducer(GridOver(xFrom, xTo, columns)) {}

ColumnReducer::ColumnReducer(const ColumnGrid& grid)
    : m_grid(grid), m_columns(static_cast<std::size_t>(std::max(grid.count, 0))) {}

bool ColumnReducer::Takes(double x) const {
  // Negated so that a NaN scale is refused as well as zero.
  if (!(m_grid.perColumn > 0) || m_columns.empty()) return false;
  const std::int64_t index = m_grid.IndexOf(x);
  return index >= m_grid.first && index < m_grid.first + m_grid.count;
}

void ColumnReducer::Add(double x, double value) {
  if (Takes(x)) AddRun(ColumnOf(x), value, value, {value, value});
}

// `first` stays from the run that found the column empty while `last` follows each run, hence the
// ascending order. `column` is not checked here, so Takes must have accepted the x.
void ColumnReducer::AddRun(std::size_t column, double first, double last,
                           const ValueRange& values) {
  ColumnRange& range = m_columns[column];
  if (range.empty) {
    range = {false, values.min, values.max, first, last};
    return;
  }
  range.min = std::min(range.min, values.min);
  range.max = std::max(range.max, values.max);
  range.last = last;
}

std::vector<ColumnRange> ReduceRing(const PointRing& ring, XAxis axis, double xFrom, double xTo,
                                    int columns) {
  return ReduceRing(ring, axis, GridOver(xFrom, xTo, columns));
}

std::vector<ColumnRange> ReduceRing(const PointRing& ring, XAxis axis, const ColumnGrid& grid) {
  ColumnReducer reducer(grid);
  const int columns = grid.count;
  const auto xAt = [&ring, axis](std::size_t i) {
    const SeriesPoint& point = ring.At(i);
    return axis == XAxis::kSample ? static_cast<double>(point.sample) : point.seconds;
  };
  // The first index in [from, to) where `beyond` holds, given it holds from
  // some index on.
  const auto firstWhere = [](std::size_t from, std::size_t to, const auto& beyond) {
    while (from < to) {
      const std::size_t middle = from + (to - from) / 2;
      if (beyond(middle)) {
        to = middle;
      } else {
        from = middle + 1;
      }
    }
    return from;
  };
  if (!(grid.perColumn > 0)) return reducer.Columns();
  const std::size_t begin =
      firstWhere(0, ring.Size(), [&](std::size_t i) { return grid.IndexOf(xAt(i)) >= grid.first; });
  const std::size_t end = firstWhere(begin, ring.Size(), [&](std::size_t i) {
    return grid.IndexOf(xAt(i)) >= grid.first + grid.count;
  });
  // Each run's end is sought around where the last run's length puts it:
  // points come at a steady pace, so a few looks find it, and a wrong
  // guess costs the logarithm of its error, never the run's length.
  std::size_t guess = std::max<std::size_t>((end - begin) / std::max(columns, 1), 1);
  for (std::size_t i = begin; i < end && reducer.Takes(xAt(i));) {
    const std::size_t column = reducer.ColumnOf(xAt(i));
    const auto pastColumn = [&](std::size_t j) { return reducer.ColumnOf(xAt(j)) != column; };
    std::size_t inside = i;  // known in the column
    std::size_t past = 0;    // known past it, or the end
    std::size_t step = 1;
    // With i = 0, guess = 4 and seven points in the column, 4 and 5 are inside and 7 is past,
    // which leaves only 6 to search.
    if (const std::size_t probe = i + guess; probe < end && !pastColumn(probe)) {
      inside = probe;
      while (inside + step < end && !pastColumn(inside + step)) {
        inside += step;
        step *= 2;
      }
      past = std::min(inside + step, end);
    } else {
      past = std::min(probe, end);
      // The same doubling backwards from an overlong guess, kept above `inside`.
      while (step < past - inside && pastColumn(past - step)) {
        past -= step;
        step *= 2;
      }
      if (step < past - inside) inside = past - step;
    }
    // Starting after `inside` makes `next` at least i + 1, so the loop always advances.
    const std::size_t next = firstWhere(inside + 1, past, pastColumn);
    reducer.AddRun(column, ring.At(i).value, ring.At(next - 1).value, ring.ValuesOver(i, next));
    guess = next - i;
    i = next;
  }
  return reducer.Columns();
}

}  // namespace plot
