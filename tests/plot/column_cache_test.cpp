// SPDX-License-Identifier: GPL-3.0-or-later
// Columns kept from frame to frame against the same frame reduced whole,
// as points come, the window shrinks and the points start again; and the
// grid that keeps them in place.
#include "plot/column_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plot/column_checks.h"

namespace {

struct CacheCase {
  const char* what;
  plot::XAxis axis;
  std::size_t windowLength;
  std::size_t perFrame;  // points pushed between frames
  int columns;
  int shrinkAt = -1;   // the frame before which the window halves
  int restartAt = -1;  // the frame before which the points start again from 0
};

TEST(PlotColumnCacheTest, KeptColumnsAreThoseReducedWholeAtEveryFrame) {
  using plot::XAxis;
  const CacheCase cases[] = {
      {"many points a column, by sample", XAxis::kSample, 20000, 57, 400},
      {"a few points a column, by seconds", XAxis::kSeconds, 1000, 13, 333},
      {"more columns than points", XAxis::kSample, 100, 3, 500},
      {"a frame per point", XAxis::kSeconds, 500, 1, 97},
      {"a frame moving by more than the window", XAxis::kSample, 300, 700, 120},
      {"the window halves", XAxis::kSample, 5000, 41, 250, 40},
      {"the points start again", XAxis::kSeconds, 3000, 29, 300, -1, 50},
  };
  plottest::DevicePoints device(38);
  for (const CacheCase& test : cases) {
    plot::PointRing ring(test.windowLength);
    plot::ColumnCache cache;
    double width = 0;
    for (int frame = 0; frame < 120; ++frame) {
      if (frame == test.shrinkAt) ring.SetCapacity(test.windowLength / 2);
      if (frame == test.restartAt) {
        ring = plot::PointRing(test.windowLength);
        device.StartAgain();
      }
      device.PushInto(ring, test.perFrame);
      const double oldest = plottest::XOf(ring.At(0), test.axis);
      const double newest = plottest::XOf(ring.Newest(), test.axis);
      const plot::ColumnGrid grid = plot::FitGrid(oldest, newest, test.columns, width);
      width = plot::GridWidth(grid);
      const std::string where = std::string(test.what) + ", frame " + std::to_string(frame);
      // Every kept point shows, the newest in the last column.
      ASSERT_GE(grid.IndexOf(oldest), grid.first) << where;
      ASSERT_EQ(grid.IndexOf(newest), grid.first + grid.count - 1) << where;
      plottest::ExpectSameColumns(cache.Reduce(ring, test.axis, grid),
                                  plot::ReduceRing(ring, test.axis, grid), where);
    }
  }
}

// Once the window is full and points come at a steady pace, a frame
// reduces the few columns at the ends, not all of them.
TEST(PlotColumnCacheTest, AFullWindowAtASteadyPaceReducesOnlyItsEnds) {
  plot::PointRing ring(100000);
  plot::ColumnCache cache;
  std::int64_t sample = 0;
  double width = 0;
  int reduced = 0;
  for (int frame = 0; frame < 300; ++frame) {
    for (int i = 0; i < (frame == 0 ? 100000 : 50); ++i, ++sample) {
      ring.Push({sample, 0.001 * static_cast<double>(sample), static_cast<double>(sample % 997)});
    }
    const plot::ColumnGrid grid = plot::FitGrid(static_cast<double>(ring.At(0).sample),
                                                static_cast<double>(sample - 1), 480, width);
    width = plot::GridWidth(grid);
    cache.Reduce(ring, plot::XAxis::kSample, grid);
    if (frame > 0) reduced = std::max(reduced, cache.LastReduced());
  }
  EXPECT_LE(reduced, 4);
  EXPECT_GT(reduced, 0);
}

TEST(PlotColumnCacheTest, TheGridKeepsItsWidthWhileTheSpanWavers) {
  const plot::ColumnGrid first = plot::FitGrid(0, 999, 100, 0);
  const double width = plot::GridWidth(first);
  // The same span a point either way, and moved on: the same width.
  for (const double span : {998.0, 999.0, 1000.0}) {
    const plot::ColumnGrid next = plot::FitGrid(5000, 5000 + span, 100, width);
    EXPECT_EQ(plot::GridWidth(next), width) << span;
    EXPECT_EQ(next.IndexOf(5000 + span), next.first + 99) << span;
  }
  // A span that has grown past it, or one that would leave much of the
  // plot empty, gets a width of its own.
  EXPECT_GT(plot::GridWidth(plot::FitGrid(0, 1100, 100, width)), width);
  EXPECT_LT(plot::GridWidth(plot::FitGrid(0, 500, 100, width)), width);
  // No columns: nothing is taken.
  EXPECT_EQ(plot::FitGrid(0, 10, 0, 0).count, 0);
}

}  // namespace
