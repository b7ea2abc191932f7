#pragma once
// The drawing of the plot: the kept points of each shown series reduced to
// the pixel columns (plot/column_reduce.h), so a frame costs the same for
// 50 points or 100 000, on the window's palette with a colour per series,
// axes with their ranges, and a readout of the values under the mouse.
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "plot/plot_options.h"
#include "plot/series_store.h"

namespace plot {

// The colour of the series at `index` (0..kMaxSeries-1): mid-tone hues that
// read on light and dark backgrounds alike, neighbours far apart.
QColor SeriesColor(std::size_t index);

class PlotCanvas : public QWidget {
 public:
  PlotCanvas(const SeriesStore& store, const PlotOptions& options, QWidget* parent);
  // Draws the store anew at the next paint; while held, paints keep the
  // picture last drawn.
  void Redraw();
  void SetHeld(bool held) { m_bHeld = held; }
  std::int64_t Frames() const { return m_nFrames; }
  // The picture as shown.
  const QPixmap& Picture() const { return m_picture; }
  // Called with the readout's text as the mouse moves over the plot (empty when it leaves).
  void OnReadout(std::function<void(const QString&)> show) { m_showReadout = std::move(show); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Axes {
    double xFrom = 0, xTo = 1;
    double yFrom = 0, yTo = 1;
    QRect area;  // the plot area in the widget
  };
  void Render();
  bool Shown(const Series& series) const;
  double XOf(const SeriesPoint& point) const;

  const SeriesStore& m_store;
  const PlotOptions& m_options;
  QPixmap m_picture;
  Axes m_axes;
  bool m_bStale = true;
  bool m_bHeld = false;
  std::int64_t m_nFrames = 0;
  int m_nMouseX = -1;  // the readout's column, -1: none
  std::function<void(const QString&)> m_showReadout;
};

}  // namespace plot
