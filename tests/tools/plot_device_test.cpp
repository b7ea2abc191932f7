// SPDX-License-Identifier: GPL-3.0-or-later
// The plot device's lines: three labelled waves the plot reads back as
// three series with the values printed.
#include "tools/device_simulator/plot_device.h"

#include <gtest/gtest.h>

#include "plot/line_parser.h"

namespace {

TEST(PlotDeviceTest, LinesCarryThreeLabelledWavesThatRepeat) {
  devsim::PlotDevice device;
  EXPECT_EQ(device.TickPeriodMs(), 20);
  EXPECT_EQ(device.Tick(), "sin:0.000 cos:2.000 saw:-1.000\r\n");
  EXPECT_EQ(devsim::PlotLine(25), "sin:1.000 cos:0.000 saw:-0.500\r\n");
  EXPECT_EQ(devsim::PlotLine(75), "sin:-1.000 cos:-0.000 saw:0.500\r\n");
  EXPECT_EQ(devsim::PlotLine(100), devsim::PlotLine(0));
  const plot::ParsedLine parsed = plot::ParseLine(u"sin:0.000 cos:2.000 saw:-1.000");
  ASSERT_EQ(parsed.values.size(), 3U);
  EXPECT_EQ(parsed.values[2].label, u"saw");
  EXPECT_EQ(parsed.values[2].value, -1);
  EXPECT_TRUE(device.Receive("ignored", 0).bytes.empty());
}

}  // namespace
