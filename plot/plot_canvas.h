// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing of the plot: the kept points of each shown series reduced to
// the pixel columns (plot/column_reduce.h), so a frame costs the same for
// 50 points or 100 000, on the window's palette with a colour per series,
// axes with their ranges, and a readout of the values under the mouse.
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "plot/column_cache.h"
#include "plot/column_spans.h"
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
  // Draws anew what is shown, the held points while held (a series hidden
  // or shown).
  void RedrawShown();
  // Holding keeps a copy of the points shown, so the picture and the
  // mouse's readout stay with them while the store moves on.
  void SetHeld(bool held);
  std::int64_t Frames() const { return m_nFrames; }
  // The picture as shown.
  const QImage& Picture() const { return m_picture; }
  // The Y axis's numbers in it, bottom to top.
  const QStringList& YLabels() const { return m_yLabels; }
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
  // Fills each column's span of the series' line (plot/column_spans.h).
  void FillSpans(const std::vector<ColumnRange>& columns, const RowScale& scale, QColor color);
  bool Shown(const Series& series) const;
  // The series drawn: the store's, or the copy taken when held.
  const std::vector<Series>& Drawn() const;
  double XOf(const SeriesPoint& point) const;
  // The next frame reduces every column anew.
  void ForgetColumns();

  const SeriesStore& m_store;
  const PlotOptions& m_options;
  QImage m_picture;
  QStringList m_yLabels;
  Axes m_axes;
  bool m_bStale = true;
  bool m_bHeld = false;
  std::vector<Series> m_held;
  // Per series, its columns kept between frames, on a grid whose width
  // stays put while it fits (plot/column_cache.h).
  std::vector<ColumnCache> m_columns;
  double m_gridWidth = 0;
  std::int64_t m_nFrames = 0;
  int m_nMouseX = -1;  // the readout's column, -1: none
  std::function<void(const QString&)> m_showReadout;
};

}  // namespace plot
