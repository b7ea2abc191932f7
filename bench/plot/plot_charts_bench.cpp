// SPDX-License-Identifier: GPL-3.0-or-later
// The plot at a fast device's pace drawn by Qt Charts (bench/plot/
// charts_surface.h) instead of the own painter, for the comparison that
// chose the painter; see bench/plot/plot_bench_run.h.
//
// Usage: plot_charts_bench raw|columns [seconds-closed] [seconds-open] [window-length]
//   raw      every kept point given to the QLineSeries
//   columns  per pixel column the first, least, greatest and last value, as the own painter draws
#include <cstdio>
#include <cstring>

#include "bench/plot/charts_surface.h"
#include "bench/plot/plot_bench_run.h"
#include "plot/plot_window.h"

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "raw") != 0 && std::strcmp(argv[1], "columns") != 0)) {
    std::fprintf(stderr, "usage: %s raw|columns [seconds-closed] [seconds-open] [window-length]\n",
                 argv[0]);
    return 2;
  }
  const bool raw = std::strcmp(argv[1], "raw") == 0;
  const qvbench::ChartsFeed feed =
      raw ? qvbench::ChartsFeed::kRawPoints : qvbench::ChartsFeed::kColumnRanges;
  argv[1] = argv[0];
  return qvbench::RunPlotBench(
      argc - 1, argv + 1, raw ? "Qt Charts, every point" : "Qt Charts, pixel columns",
      [feed](plot::PlotWindow& window) {
        auto* surface = new qvbench::ChartsSurface(window.Store(), feed);
        surface->ReplaceCanvasOf(window);
        return std::function<std::int64_t()>([surface] { return surface->Frames(); });
      });
}
