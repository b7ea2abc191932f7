// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plot drawn by Qt Charts instead of the own painter, for the benchmark
// that chooses between them: a QChartView with a QLineSeries per series and
// value axes, put in the plot window where its canvas was. It reads the
// same store at most 30 times a second, only when a point came, and sets
// the axes as the own painter does (autoscale with 5 % room).
#include <QChartView>
#include <QTimer>
#include <cstdint>
#include <vector>

class QLineSeries;
class QValueAxis;

namespace plot {
class PlotWindow;
class SeriesStore;
}  // namespace plot

namespace qvbench {

enum class ChartsFeed {
  kRawPoints,     // every kept point, as Qt Charts is usually fed
  kColumnRanges,  // per pixel column its first, least, greatest and last value
};

class ChartsSurface : public QChartView {
 public:
  ChartsSurface(const plot::SeriesStore& store, ChartsFeed feed);
  // Puts the surface where `window` shows its canvas.
  void ReplaceCanvasOf(plot::PlotWindow& window);
  // Paints of the view so far.
  std::int64_t Frames() const { return m_nFrames; }

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void Refresh();

  const plot::SeriesStore& m_store;
  ChartsFeed m_feed;
  QValueAxis* m_xAxis;
  QValueAxis* m_yAxis;
  std::vector<QLineSeries*> m_lines;
  QTimer m_timer;
  std::int64_t m_nLastSample = -1;
  std::int64_t m_nFrames = 0;
};

}  // namespace qvbench
