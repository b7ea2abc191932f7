// SPDX-License-Identifier: GPL-3.0-or-later
// The reduction to pixel columns against a brute-force reference: for each
// column, every point whose x lies in it, searched over the whole series;
// and the reduction of a ring through its extremes tree against the
// point-by-point reduction of the same ring.
#include "plot/column_reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/plot/column_checks.h"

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
    plottest::ExpectSameColumns(reducer.Columns(), Reference(points, xFrom, xTo, columns),
                                std::to_string(round));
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

struct RingReduceCase {
  std::size_t windowLength;
  std::size_t firstPushes;  // before the first frame
  std::size_t shift;        // points pushed between frames
  int columns;
  plot::XAxis axis;
};

std::vector<plot::ColumnRange> PointByPoint(const plot::PointRing& ring, plot::XAxis axis,
                                            double xFrom, double xTo, int columns) {
  plot::ColumnReducer reducer(xFrom, xTo, columns);
  for (std::size_t i = 0; i < ring.Size(); ++i)
    reducer.Add(plottest::XOf(ring.At(i), axis), ring.At(i).value);
  return reducer.Columns();
}

TEST(PlotColumnReduceTest, ARingReducesAsPointByPointAtEveryFrame) {
  using plot::XAxis;
  const RingReduceCase cases[] = {
      {50, 30, 1, 400, XAxis::kSample},  // not full, more columns than points
      {50, 50, 17, 7, XAxis::kSample},
      {1000, 1333, 250, 400, XAxis::kSample},
      {1000, 5000, 1, 1, XAxis::kSeconds},
      {1003, 3014, 97, 333, XAxis::kSeconds},  // off the tree's block size
      {10000, 14321, 999, 420, XAxis::kSeconds},
      {100000, 154321, 33333, 420, XAxis::kSample},
      {100000, 250000, 12345, 1500, XAxis::kSeconds},
  };
  for (const RingReduceCase& test : cases) {
    plot::PointRing ring(test.windowLength);
    plottest::DevicePoints device(38);
    device.PushInto(ring, test.firstPushes);
    for (int frame = 0; frame < 4; ++frame) {
      const double oldest = plottest::XOf(ring.At(0), test.axis);
      const double newest = plottest::XOf(ring.Newest(), test.axis);
      const double span = newest - oldest;
      // As the canvas frames it (the newest point in the last column), and
      // cut at both ends so some points fall outside.
      const double ranges[][2] = {
          {oldest, newest + std::max(span / test.columns, 1e-9)},
          {oldest + span * 0.3, newest - span * 0.2},
          {oldest - span, oldest + span * 0.01},
      };
      for (const auto& range : ranges) {
        const std::string where = "window " + std::to_string(test.windowLength) + " frame " +
                                  std::to_string(frame) + " x " + std::to_string(range[0]) + ".." +
                                  std::to_string(range[1]);
        plottest::ExpectSameColumns(
            plot::ReduceRing(ring, test.axis, range[0], range[1], test.columns),
            PointByPoint(ring, test.axis, range[0], range[1], test.columns), where);
      }
      device.PushInto(ring, test.shift);
    }
  }
}

TEST(PlotColumnReduceTest, ARingWithoutColumnsOrRangeReducesToNothing) {
  plot::PointRing ring(100);
  for (int i = 0; i < 150; ++i) ring.Push({i, i * 0.5, static_cast<double>(i % 7)});
  EXPECT_TRUE(plot::ReduceRing(ring, plot::XAxis::kSample, 0, 200, 0).empty());
  for (const auto& column : plot::ReduceRing(ring, plot::XAxis::kSample, 120, 120, 10)) {
    EXPECT_TRUE(column.empty);
  }
  // All points after the range.
  for (const auto& column : plot::ReduceRing(ring, plot::XAxis::kSeconds, 0, 20, 10)) {
    EXPECT_TRUE(column.empty);
  }
}

}  // namespace
