// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the plot may draw its next frame. A frame costs the drawing and a
// round trip to the display server whatever changed, and that fixed part
// differs tenfold between machines (docs/performance.md), so the pace
// follows what frames really cost: the frames' share of a core stays at
// `cpuShare`, at most `fastest` frames a second and at least `slowest`.
namespace plot {

class FramePacer {
 public:
  FramePacer(double fastest, double slowest, double cpuShare);
  // Takes the CPU seconds the frame just drawn cost; the seconds from that
  // frame's start to the next one's.
  double Period(double frameCpuSeconds);

 private:
  double m_shortest;
  double m_longest;
  double m_cpuShare;
  double m_cost = -1;  // the frames' recent cost, smoothed; -1: none yet
};

}  // namespace plot
