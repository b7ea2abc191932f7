// SPDX-License-Identifier: GPL-3.0-or-later
// What a frame's reduction to pixel columns costs, without the window: 8
// series of N points each (the ring wrapped, X by sample number and by
// seconds), reduced point by point (a ColumnReducer given every point, as
// frames were reduced before the extremes tree) and through the ring's tree
// (ReduceRing, as the canvas does now); and what a point's arrival costs the
// ring with its tree.
//
// Usage: column_reduce_bench [columns] (default 480, about the canvas of a
// plot window of the first size)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plot/column_reduce.h"
#include "plot/point_ring.h"

namespace {

constexpr int kSeries = 8;

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Calls `frame` until a quarter second has passed; the time per call.
template <typename Frame>
double TimePerCall(const Frame& frame) {
  const auto start = std::chrono::steady_clock::now();
  long calls = 0;
  do {
    frame();
    ++calls;
  } while (Seconds(std::chrono::steady_clock::now() - start) < 0.25);
  return Seconds(std::chrono::steady_clock::now() - start) / static_cast<double>(calls);
}

}  // namespace

int main(int argc, char** argv) {
  const int columns = argc > 1 ? std::atoi(argv[1]) : 480;
  std::printf("%d series, %d columns, tree blocks of %zu points\n", kSeries, columns,
              plot::PointRing::kBlock);
  std::printf("%8s %8s %16s %16s %14s\n", "points", "x", "point by point", "through tree",
              "push / point");
  for (const std::size_t length : {1000U, 10000U, 100000U}) {
    std::vector<plot::PointRing> rings(kSeries, plot::PointRing(length));
    std::int64_t sample = 0;
    const auto push = [&] {
      for (int s = 0; s < kSeries; ++s) {
        const double value = 100 * std::sin(static_cast<double>(sample) / (50.0 + 13 * s) + s);
        rings[s].Push({sample, 0.001 * static_cast<double>(sample), value});
      }
      ++sample;
    };
    for (std::size_t i = 0; i < length + length / 3; ++i) push();
    const double perPush = TimePerCall(push) / kSeries;
    for (const plot::XAxis axis : {plot::XAxis::kSample, plot::XAxis::kSeconds}) {
      const auto xOf = [axis](const plot::SeriesPoint& point) {
        return axis == plot::XAxis::kSample ? static_cast<double>(point.sample) : point.seconds;
      };
      const double xFrom = xOf(rings[0].At(0));
      const double xNewest = xOf(rings[0].Newest());
      const double xTo = xNewest + (xNewest - xFrom) / columns;
      std::size_t kept = 0;  // so neither loop is optimised away
      const double pointByPoint = TimePerCall([&] {
        for (const plot::PointRing& ring : rings) {
          plot::ColumnReducer reducer(xFrom, xTo, columns);
          for (std::size_t i = 0; i < ring.Size(); ++i)
            reducer.Add(xOf(ring.At(i)), ring.At(i).value);
          kept += reducer.Columns().size();
        }
      });
      const double throughTree = TimePerCall([&] {
        for (const plot::PointRing& ring : rings) {
          kept += plot::ReduceRing(ring, axis, xFrom, xTo, columns).size();
        }
      });
      std::printf("%8zu %8s %13.1f us %13.1f us %11.1f ns%s\n", length,
                  axis == plot::XAxis::kSample ? "sample" : "seconds", pointByPoint * 1e6,
                  throughTree * 1e6, perPush * 1e9, kept == 0 ? " (nothing reduced)" : "");
    }
  }
  return 0;
}
