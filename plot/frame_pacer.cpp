// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/frame_pacer.h"

#include <algorithm>

namespace plot {

namespace {
// A frame's cost moves with what the machine does meanwhile; an average
// over about eight frames keeps one slow frame from halving the pace.
constexpr double kNewWeight = 1.0 / 8;
}  // namespace

FramePacer::FramePacer(double fastest, double slowest, double cpuShare)
    : m_shortest(1 / fastest), m_longest(1 / slowest), m_cpuShare(cpuShare) {}

double FramePacer::Period(double frameCpuSeconds) {
  const double cost = std::max(frameCpuSeconds, 0.0);
  m_cost = m_cost < 0 ? cost : m_cost + (cost - m_cost) * kNewWeight;
  return std::clamp(m_cost / m_cpuShare, m_shortest, m_longest);
}

}  // namespace plot
