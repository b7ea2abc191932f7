// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For the tests of the reduction to columns: two reductions compared column
// by column, and points as a device brings them to a series' ring.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plot/column_reduce.h"

namespace plottest {

inline double XOf(const plot::SeriesPoint& point, plot::XAxis axis) {
  return axis == plot::XAxis::kSample ? static_cast<double>(point.sample) : point.seconds;
}

inline void ExpectSameColumns(const std::vector<plot::ColumnRange>& got,
                              const std::vector<plot::ColumnRange>& expected,
                              const std::string& where) {
  ASSERT_EQ(got.size(), expected.size()) << where;
  for (std::size_t c = 0; c < got.size(); ++c) {
    ASSERT_EQ(got[c].empty, expected[c].empty) << where << " column " << c;
    if (got[c].empty) continue;
    EXPECT_EQ(got[c].min, expected[c].min) << where << " column " << c;
    EXPECT_EQ(got[c].max, expected[c].max) << where << " column " << c;
    EXPECT_EQ(got[c].first, expected[c].first) << where << " column " << c;
    EXPECT_EQ(got[c].last, expected[c].last) << where << " column " << c;
  }
}

// Lines where the series had no value leave gaps in its samples; a coarse
// clock gives points the same second; every ninth value is 0, so extremes
// repeat.
class DevicePoints {
 public:
  explicit DevicePoints(unsigned seed) : m_random(seed) {}
  void PushInto(plot::PointRing& ring, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      m_sample += m_sampleStep(m_random);
      m_ticks += m_tickStep(m_random);
      const double value = ++m_count % 9 == 0 ? 0.0 : m_value(m_random);
      ring.Push({m_sample, 0.001 * static_cast<double>(m_ticks), value});
    }
  }
  // Samples and seconds from 0 again, as after the plot was cleared.
  void StartAgain() {
    m_sample = 0;
    m_ticks = 0;
  }

 private:
  std::mt19937 m_random;
  std::normal_distribution<double> m_value{0, 100};
  std::uniform_int_distribution<int> m_sampleStep{1, 3};
  std::uniform_int_distribution<int> m_tickStep{0, 2};
  std::int64_t m_sample = 0;
  std::int64_t m_ticks = 0;
  std::int64_t m_count = 0;
};

}  // namespace plottest
