// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers along an axis: round values 1, 2 or 5 times a power of ten
// apart, so a label reads "20" or "0.05" rather than a fifth of whatever
// span autoscale gave, and each printed with just the digits that tell it
// from its neighbours.
#include <string>
#include <vector>

namespace plot {

struct AxisTicks {
  std::vector<double> values;  // ascending, within [from, to]
  double step = 1;
};

// At most `most` ticks over [from, to]; at least 2 when `most` is 5 or more
// (with fewer, round steps may leave a single one in the span).
AxisTicks NiceTicks(double from, double to, int most);

// `value` with the decimals `step` needs; as "1.5e8" where that would be
// longer than kLongestTickLabel characters.
std::string TickLabel(double value, double step);

inline constexpr std::size_t kLongestTickLabel = 8;

}  // namespace plot
