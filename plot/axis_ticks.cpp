// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plot {

namespace {

// Tolerance for a tick that lands a rounding error past the span's end.
constexpr double kSlack = 1e-9;

int Exponent(double positive) {
  return static_cast<int>(std::floor(std::log10(positive) + kSlack));
}

std::string Printed(const char* format, int digits, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, digits, value);
  return text;
}

// "1.5e8", "-2.74e-4": `digits` significant digits at most, no trailing
// zeros, the exponent without sign or zeros it does not need.
std::string Scientific(double value, int digits) {
  const std::string text = Printed("%.*e", digits - 1, value);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') != std::string::npos) {
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + "e" + std::to_string(std::atoi(text.c_str() + e + 1));
}

}  // namespace

AxisTicks NiceTicks(double from, double to, int most) {
  most = std::max(most, 2);
  if (!(to > from) || !std::isfinite(to - from)) return {{from}, 1};
  // The smallest round step that puts at most `most` ticks in the span: a
  // step of span / (most - 1) is enough, so the search starts a tenth below.
  AxisTicks ticks;
  double first = 0;
  double power = std::pow(10.0, Exponent((to - from) / (most - 1)) - 1);
  for (bool found = false; !found; power *= 10) {
    for (const double multiple : {1.0, 2.0, 5.0}) {
      ticks.step = multiple * power;
      first = std::ceil(from / ticks.step - kSlack);
      const double last = std::floor(to / ticks.step + kSlack);
      if (last - first + 1 <= most) {
        found = true;
        break;
      }
    }
  }
  // By index, so the values do not gather the error of repeated additions.
  for (int i = 0; i < most; ++i) {
    const double value = (first + i) * ticks.step;
    if (value > to + ticks.step * kSlack) break;
    ticks.values.push_back(value);
  }
  return ticks;
}

std::string TickLabel(double value, double step) {
  if (!(step > 0) || !std::isfinite(step)) return Printed("%.*g", 6, value);
  // A tick at zero may come out as a tiny negative number.
  if (std::fabs(value) < step * kSlack) value = 0;
  const int stepExponent = Exponent(step);
  std::string fixed = Printed("%.*f", std::max(0, -stepExponent), value);
  if (fixed.size() <= kLongestTickLabel) return fixed;
  if (value == 0) return "0";
  return Scientific(value, std::clamp(Exponent(std::fabs(value)) - stepExponent + 1, 1, 6));
}

}  // namespace plot
