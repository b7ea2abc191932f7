// SPDX-License-Identifier: GPL-3.0-or-later
// The plot at a fast device's pace drawn by the product's own painter
// (plot/plot_canvas.cpp); see bench/plot/plot_bench_run.h.
//
// Usage: plot_bench [seconds-closed] [seconds-open] [window-length]
#include "bench/plot/plot_bench_run.h"
#include "plot/plot_canvas.h"
#include "plot/plot_window.h"

int main(int argc, char** argv) {
  return qvbench::RunPlotBench(argc, argv, "the own painter", [](plot::PlotWindow& window) {
    const plot::PlotCanvas* canvas = window.Canvas();
    return std::function<std::int64_t()>([canvas] { return canvas->Frames(); });
  });
}
