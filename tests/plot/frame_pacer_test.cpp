// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePacer, KeepsTheFramesShareOfACoreWithinItsBounds) {
  struct Case {
    const char* what;
    double cost;    // CPU seconds a frame, the same every frame
    double period;  // seconds between frame starts
  };
  // 30 to 4 frames a second, frames at most 2 % of a core.
  const Case cases[] = {
      {"cheap frames run at the fastest pace", 0.0002, 1.0 / 30},
      {"a frame costing the share of the fastest pace", 0.02 / 30, 1.0 / 30},
      {"costlier frames come further apart", 0.002, 0.1},
      {"never slower than the slowest pace", 0.05, 0.25},
      {"a clock that went back counts as free", -0.001, 1.0 / 30},
  };
  for (const Case& c : cases) {
    plot::FramePacer pacer(30, 4, 0.02);
    double period = 0;
    for (int i = 0; i < 200; ++i) period = pacer.Period(c.cost);
    EXPECT_NEAR(period, c.period, 1e-9) << c.what;
  }
}

TEST(FramePacer, OneSlowFrameDoesNotSetThePace) {
  plot::FramePacer pacer(30, 4, 0.02);
  for (int i = 0; i < 50; ++i) pacer.Period(0.001);
  // A frame four times as dear (another program took the core) moves the
  // pace by far less than four times.
  const double after = pacer.Period(0.004);
  EXPECT_GT(after, 0.05);
  EXPECT_LT(after, 0.07);
  // A lasting change is followed within a few dozen frames.
  double period = 0;
  for (int i = 0; i < 60; ++i) period = pacer.Period(0.004);
  EXPECT_NEAR(period, 0.2, 0.01);
}

}  // namespace
