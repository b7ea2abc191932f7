// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/device_simulator/plot_device.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace devsim {

// Turns a line number into one sample of each of three waves by reducing it to a step within the
// period: index 120 gives step 20 and a saw of -0.600.
std::string PlotLine(std::uint32_t index) {
  const int step = static_cast<int>(index % kPlotLinesPerWave);
  const double phase = 2 * std::numbers::pi * step / kPlotLinesPerWave;
  const double saw = -1.0 + 2.0 * step / kPlotLinesPerWave;
  char line[64];
  std::snprintf(line, sizeof line, "sin:%.3f cos:%.3f saw:%.3f\r\n", std::sin(phase),
                2 * std::cos(phase), saw);
  return line;
}

}  // namespace devsim
