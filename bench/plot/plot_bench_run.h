// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plot at a fast device's pace, whatever draws it: the real main window
// on the display Qt is given (run it on Xvfb: bench/on_xvfb.sh), the port
// open on a pseudo-terminal, and a device process printing 1000 lines a
// second of 8 labelled series ("a:12.345 b:… h:…"). Two runs of the same
// stream: the plot window closed, then open. Prints the process's CPU share
// of one core in each and their ratio, the frames per second of the drawing,
// and resident memory at each minute of the open run (it must not grow once
// the window of N points is full). With QV_PLOT_BENCH_PICTURE=file.png the
// plot window's picture at the end is saved there.
#include <cstdint>
#include <functional>

namespace plot {
class PlotWindow;
}

namespace qvbench {

// Puts a drawing surface into the open plot window; returns how to read the
// number of frames it has drawn so far.
using InstallSurface = std::function<std::function<std::int64_t()>(plot::PlotWindow&)>;

// argv: [seconds-closed] [seconds-open] [window-length] (default 60, 600, 1000).
int RunPlotBench(int argc, char** argv, const char* surfaceName, const InstallSurface& install);

}  // namespace qvbench
