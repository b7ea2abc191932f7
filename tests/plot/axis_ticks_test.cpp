// SPDX-License-Identifier: GPL-3.0-or-later
// The axis's numbers: round steps whatever span autoscale gives, no more
// ticks than asked for, and labels with just the digits the step needs.
#include "plot/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Labels(double from, double to, int most) {
  const plot::AxisTicks ticks = plot::NiceTicks(from, to, most);
  std::vector<std::string> labels;
  for (const double value : ticks.values) labels.push_back(plot::TickLabel(value, ticks.step));
  return labels;
}

TEST(PlotAxisTicksTest, RoundStepsAndTheirLabels) {
  struct Case {
    double from, to;
    int most;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      // A sine of amplitude 100 with autoscale's 5 % room.
      {-110, 110, 6, {"-100", "-50", "0", "50", "100"}},
      {-5, 105, 6, {"0", "20", "40", "60", "80", "100"}},
      // Autoscale over 1.3 .. 9.87: a fifth of the span would be 1.8854.
      {0.8715, 10.2985, 6, {"2", "4", "6", "8", "10"}},
      {0, 1, 6, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {-0.013, 0.021, 6, {"-0.01", "0.00", "0.01", "0.02"}},
      // A zero that the arithmetic makes -0 or 1e-17 reads as zero.
      {-0.3, 0.3, 7, {"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},
      {23.42, 23.48, 6, {"23.42", "23.44", "23.46", "23.48"}},
      // Too long in full: powers of ten, with the digits that differ.
      {1e8, 3.1e8, 6, {"1e8", "1.5e8", "2e8", "2.5e8", "3e8"}},
      {1e8, 1.05e8, 6, {"1e8", "1.01e8", "1.02e8", "1.03e8", "1.04e8", "1.05e8"}},
      {-2.745e-4, -2.705e-4, 6, {"-2.74e-4", "-2.73e-4", "-2.72e-4", "-2.71e-4"}},
      {0, 4e-9, 6, {"0", "1e-9", "2e-9", "3e-9", "4e-9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Labels(c.from, c.to, c.most), c.labels) << c.from << " .. " << c.to;
  }
}

TEST(PlotAxisTicksTest, AnEmptySpanGivesItsOneValue) {
  for (const double to : {5.0, 4.0, std::nan("")}) {
    const plot::AxisTicks ticks = plot::NiceTicks(5, to, 6);
    EXPECT_EQ(ticks.values, std::vector<double>{5}) << to;
  }
}

// Any span: 2 to `most` (5 or more) ticks inside it, evenly a step of 1, 2 or 5 times a
// power of ten apart, labels that read back as their value to within half a
// step, and in full no longer than the margin holds.
TEST(PlotAxisTicksTest, AnySpanKeepsTheRules) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> exponent(-8, 12);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int round = 0; round < 2000; ++round) {
    const double scale = std::pow(10.0, exponent(random));
    const double a = unit(random) * scale;
    const double b = a + std::fabs(unit(random)) * scale + scale * 1e-3;
    const int most = 5 + round % 8;
    const plot::AxisTicks ticks = plot::NiceTicks(a, b, most);
    ASSERT_GE(ticks.values.size(), 2U) << a << " .. " << b << " most " << most;
    ASSERT_LE(ticks.values.size(), static_cast<std::size_t>(most)) << a << " .. " << b;
    const double mantissa = ticks.step / std::pow(10.0, std::floor(std::log10(ticks.step) + 1e-9));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                std::fabs(mantissa - 5) < 1e-6)
        << ticks.step;
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
      EXPECT_GE(ticks.values[i], a - ticks.step * 1e-6);
      EXPECT_LE(ticks.values[i], b + ticks.step * 1e-6);
      if (i > 0) {
        EXPECT_NEAR(ticks.values[i] - ticks.values[i - 1], ticks.step, ticks.step * 1e-6);
      }
      const std::string label = plot::TickLabel(ticks.values[i], ticks.step);
      EXPECT_NEAR(std::stod(label), ticks.values[i], ticks.step / 2) << label;
      if (label.find('e') == std::string::npos) {
        EXPECT_LE(label.size(), plot::kLongestTickLabel) << label;
      }
    }
  }
}

}  // namespace
