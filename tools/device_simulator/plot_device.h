// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plot mode: three labelled waves, a line every 20 ms, as a sensor sketch
// prints them for a plotter: "sin:0.588 cos:0.809 saw:-0.800" and CR LF.
// One period of each wave is 100 lines (2 s); the cosine has twice the
// amplitude, so the curves are told apart by shape and size.
#include <cstdint>
#include <string>

#include "tools/device_simulator/device_behaviour.h"

namespace devsim {

inline constexpr int kPlotPeriodMs = 20;
inline constexpr int kPlotLinesPerWave = 100;

// Line `index` (from 0 on) as the plot device sends it.
std::string PlotLine(std::uint32_t index);

class PlotDevice : public DeviceBehaviour {
 public:
  DeviceOutput Receive(std::string_view, int64_t) override { return {}; }
  int TickPeriodMs() const override { return kPlotPeriodMs; }
  std::string Tick() override { return PlotLine(m_nLines++); }

 private:
  std::uint32_t m_nLines = 0;
};

}  // namespace devsim
