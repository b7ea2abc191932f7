// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's picture read pixel by pixel: a series flat at 0 with one
// column going 0 -> 10 -> -10 -> 0 colours exactly the rows from 10 to -10
// in that column and the row of 0 in the others, nothing more.
#include "plot/plot_canvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include "plot/series_store.h"
#include "tests/gui/gui_test_support.h"

namespace {

TEST(PlotCanvasTest, AColumnsSpreadCoversExactlyItsRows) {
  qvtest::App();
  // 8200 points over the 164 columns of a 240-pixel canvas: about 50 a
  // column, the burst at 4100..4103 in one column near the middle.
  constexpr int kPoints = 8200;
  plot::SeriesStore store(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    const double burst[] = {10, -10};
    const double value = i == 4101 || i == 4102 ? burst[i - 4101] : 0;
    store.Add({{{u"a", 0, value}}, {}}, i * 0.001);
  }
  plot::PlotOptions options;
  options.autoscale = false;
  options.yMin = -20;
  options.yMax = 20;
  plot::PlotCanvas canvas(store, options, nullptr);
  // The plot area: columns 64..227, rows 10..170, 4 rows a unit, so 10 is
  // row 50, 0 row 90 and -10 row 130.
  canvas.resize(240, 195);
  const QImage picture = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.size(), QSize(240, 195));
  const QRgb ink = plot::SeriesColor(0).rgb();

  const auto inkedRows = [&](int x) {
    std::vector<int> rows;
    for (int y = 11; y < 170; ++y) {  // inside the area's frame
      if (picture.pixel(x, y) == ink) rows.push_back(y);
    }
    return rows;
  };
  std::vector<int> spread;
  for (int y = 50; y <= 130; ++y) spread.push_back(y);
  // The columns move by whole columns as points come, so the oldest point
  // may sit a few columns in from the left (at most 1 % of them and one).
  int firstInked = 64;
  while (firstInked < 228 && inkedRows(firstInked).empty()) ++firstInked;
  EXPECT_LE(firstInked, 64 + 3);
  std::vector<int> bursts;
  for (int x = firstInked; x < 228; ++x) {
    const std::vector<int> rows = inkedRows(x);
    if (rows == spread) {
      bursts.push_back(x);
    } else {
      EXPECT_EQ(rows, std::vector<int>{90}) << "column " << x;
    }
  }
  ASSERT_EQ(bursts.size(), 1U);
  EXPECT_NEAR(bursts[0], (firstInked + 227) / 2, 2);
}

}  // namespace
