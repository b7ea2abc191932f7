// SPDX-License-Identifier: GPL-3.0-or-later
// The reduction to pixel columns against a brute-force reference: for each
// column, every point whose x lies in it, searched over the whole series.
#include "plot/column_reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Point {
  double x, value;
};

std::vector<plot::ColumnRange> Reference(const std::vector<Point>& points, double xFrom, double xTo,
                                         int columns) {
  std::vector<plot::ColumnRange> expected(columns);
  const double width = (xTo - xFrom) / columns;
  for (int c = 0; c < columns; ++c) {
    const double left = xFrom + c * width;
    const double right = xFrom + (c + 1) * width;
    for (const Point& point : points) {
      if (point.x < left || point.x >= right) continue;
      plot::ColumnRange& column = expected[c];
      if (column.empty) {
        column = {false, point.value, point.value, point.value, point.value};
      } else {
        column.min = std::min(column.min, point.value);
        column.max = std::max(column.max, point.value);
        column.last = point.value;
      }
    }
  }
  return expected;
}

void ExpectSame(const std::vector<plot::ColumnRange>& got,
                const std::vector<plot::ColumnRange>& expected, int round) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t c = 0; c < got.size(); ++c) {
    ASSERT_EQ(got[c].empty, expected[c].empty) << "round " << round << " column " << c;
    if (got[c].empty) continue;
    EXPECT_EQ(got[c].min, expected[c].min) << "round " << round << " column " << c;
    EXPECT_EQ(got[c].max, expected[c].max) << "round " << round << " column " << c;
    EXPECT_EQ(got[c].first, expected[c].first) << "round " << round << " column " << c;
    EXPECT_EQ(got[c].last, expected[c].last) << "round " << round << " column " << c;
  }
}

TEST(PlotColumnReduceTest, MatchesABruteForceReferenceOnRandomSeries) {
  std::mt19937 random(38);
  for (int round = 0; round < 200; ++round) {
    // Integer x over a range a whole number of units per column, so the
    // reference's column edges are exact; sparse and dense series, points
    // before and after the range.
    const int columns = std::uniform_int_distribution<int>(1, 64)(random);
    const int perColumn = std::uniform_int_distribution<int>(1, 8)(random);
    const double xFrom = std::uniform_int_distribution<int>(-50, 50)(random);
    const double xTo = xFrom + columns * perColumn;
    const int count = std::uniform_int_distribution<int>(0, 600)(random);
    std::vector<Point> points;
    double x = xFrom - 5;
    std::uniform_int_distribution<int> step(0, 3);
    std::normal_distribution<double> value(0, 100);
    for (int i = 0; i < count; ++i) {
      x += step(random);
      points.push_back({x, value(random)});
    }
    plot::ColumnReducer reducer(xFrom, xTo, columns);
    for (const Point& point : points) reducer.Add(point.x, point.value);
    ExpectSame(reducer.Columns(), Reference(points, xFrom, xTo, columns), round);
  }
}

TEST(PlotColumnReduceTest, MoreColumnsThanPointsLeavesColumnsEmpty) {
  plot::ColumnReducer reducer(0, 10, 100);
  reducer.Add(0, 1);
  reducer.Add(9.99, 2);
  const auto& columns = reducer.Columns();
  EXPECT_EQ(std::count_if(columns.begin(), columns.end(), [](auto& c) { return !c.empty; }), 2);
  EXPECT_EQ(columns.back().last, 2);
}

TEST(PlotColumnReduceTest, AnEmptyRangeOrNoColumnsTakesNothing) {
  plot::ColumnReducer empty(5, 5, 10);
  empty.Add(5, 1);
  for (const auto& column : empty.Columns()) EXPECT_TRUE(column.empty);
  plot::ColumnReducer none(0, 10, 0);
  none.Add(1, 1);
  EXPECT_TRUE(none.Columns().empty());
}

}  // namespace
