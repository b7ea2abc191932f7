// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/plot/charts_surface.h"

#include <QChart>
#include <QEvent>
#include <QLineSeries>
#include <QSplitter>
#include <QValueAxis>
#include <algorithm>
#include <limits>

#include "plot/column_reduce.h"
#include "plot/plot_canvas.h"
#include "plot/plot_window.h"
#include "plot/series_store.h"

namespace qvbench {

namespace {

// Y's span with 5 % room, as the own painter's autoscale.
void SetPaddedRange(QValueAxis* axis, double low, double high) {
  // Bounds that met no comparable value are still +infinity and -infinity, and the negated test
  // catches NaN too. Both fall back to 0 to 1, which the padding widens to -0.05 to 1.05. For a
  // flat line the 1e-9 minimum keeps the range from being empty.
  if (!(low <= high)) {
    low = 0;
    high = 1;
  }
  const double pad = std::max((high - low) * 0.05, 1e-9);
  axis->setRange(low - pad, high + pad);
}

}  // namespace

// The chart takes ownership of both axes and the view takes the chart, so the raw pointers need no
// delete. The timer is only set up here; ReplaceCanvasOf starts it.
ChartsSurface::ChartsSurface(const plot::SeriesStore& store, ChartsFeed feed)
    : m_store(store), m_feed(feed), m_xAxis(new QValueAxis), m_yAxis(new QValueAxis) {
  auto* chart = new QChart;
  chart->legend()->hide();  // the plot window has its own legend
  chart->addAxis(m_xAxis, Qt::AlignBottom);
  chart->addAxis(m_yAxis, Qt::AlignLeft);
  setChart(chart);
  setRenderHint(QPainter::Antialiasing, false);
  m_timer.setInterval(1000 / plot::kFramesPerSecond);
  connect(&m_timer, &QTimer::timeout, this, [this] {
    // Each tick compares the newest sample number over all series, -1 when there are no points,
    // with the last one drawn, so an unchanged store costs no redraw.
    std::int64_t newest = -1;
    for (const plot::Series& series : m_store.All()) {
      if (series.points.Size() > 0) newest = std::max(newest, series.points.Newest().sample);
    }
    if (newest == m_nLastSample) return;
    m_nLastSample = newest;
    Refresh();
  });
}

// Needs the canvas to sit directly in a QSplitter. The sizes are read before the swap and restored
// after it.
void ChartsSurface::ReplaceCanvasOf(plot::PlotWindow& window) {
  QWidget* canvas = window.Canvas();
  auto* split = qobject_cast<QSplitter*>(canvas->parentWidget());
  // The same size as the canvas had, so both draw the same number of pixels.
  const QList<int> sizes = split->sizes();
  split->replaceWidget(split->indexOf(canvas), this);
  split->setSizes(sizes);
  // Hidden, it no longer paints; it stays the window's to delete.
  canvas->setParent(&window);
  canvas->hide();
  m_timer.start();
}

// A graphics view paints on its viewport, so frames are counted here. Repaints that Refresh didn't
// cause count as well.
bool ChartsSurface::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) ++m_nFrames;
  return QChartView::viewportEvent(event);
}

void ChartsSurface::Refresh() {
  const std::vector<plot::Series>& all = m_store.All();
  // Lines are added as series appear and never removed, so m_lines[s] belongs to series s below. A
  // line must be in the chart before it can attach to the chart's axes.
  while (m_lines.size() < all.size()) {
    auto* line = new QLineSeries;
    QPen pen(plot::SeriesColor(m_lines.size()), 1);
    pen.setCosmetic(true);
    line->setPen(pen);
    chart()->addSeries(line);
    line->attachAxis(m_xAxis);
    line->attachAxis(m_yAxis);
    m_lines.push_back(line);
  }
  double xMin = std::numeric_limits<double>::infinity();
  double xMax = -xMin;
  for (const plot::Series& series : all) {
    if (series.points.Size() == 0) continue;
    // Takes the first and newest points as the extremes, which relies on sample numbers rising
    // within a ring.
    xMin = std::min(xMin, static_cast<double>(series.points.At(0).sample));
    xMax = std::max(xMax, static_cast<double>(series.points.Newest().sample));
  }
  // False with no points at all (infinities) or a single sample number, where X would have no
  // width to divide into columns.
  if (!(xMin < xMax)) return;
  const int columns = std::max(static_cast<int>(chart()->plotArea().width()), 1);
  // Ends the columns just past xMax so that the newest sample falls inside the last one. With
  // samples 0 to 1000 and 500 columns, xTo is 1002, a column is 2.004 wide, and sample 1000 lands
  // in column 499.
  const double xTo = xMax + (xMax - xMin) / columns;
  double yMin = std::numeric_limits<double>::infinity();
  double yMax = -yMin;
  QList<QPointF> points;
  for (std::size_t s = 0; s < all.size(); ++s) {
    const plot::PointRing& ring = all[s].points;
    points.clear();
    if (m_feed == ChartsFeed::kRawPoints) {
      points.reserve(static_cast<qsizetype>(ring.Size()));
      for (std::size_t i = 0; i < ring.Size(); ++i) {
        const plot::SeriesPoint& point = ring.At(i);
        points.append(QPointF(static_cast<double>(point.sample), point.value));
        yMin = std::min(yMin, point.value);
        yMax = std::max(yMax, point.value);
      }
    } else {
      plot::ColumnReducer reducer(xMin, xTo, columns);
      for (std::size_t i = 0; i < ring.Size(); ++i) {
        reducer.Add(static_cast<double>(ring.At(i).sample), ring.At(i).value);
      }
      const std::vector<plot::ColumnRange>& reduced = reducer.Columns();
      for (std::size_t c = 0; c < reduced.size(); ++c) {
        const plot::ColumnRange& column = reduced[c];
        if (column.empty) continue;
        // The middle of the column; in that example column 0 is drawn at 1.002.
        const double x = xMin + (static_cast<double>(c) + 0.5) * (xTo - xMin) / columns;
        points.append(QPointF(x, column.first));
        // Up to four points share one x, so the line runs vertically over the column's whole range
        // and a narrow spike stays visible. 500 columns thus give at most 2000 points per series,
        // however full the ring is.
        if (column.min != column.max) {
          points.append(QPointF(x, column.min));
          points.append(QPointF(x, column.max));
        }
        points.append(QPointF(x, column.last));
        yMin = std::min(yMin, column.min);
        yMax = std::max(yMax, column.max);
      }
    }
    // Hands over all points in one call; appending them singly would signal a change for each
    // point.
    m_lines[s]->replace(points);
  }
  // The axis ends at xMax, not xTo. Y is set after the loop because its bounds span all series.
  m_xAxis->setRange(xMin, xMax);
  SetPaddedRange(m_yAxis, yMin, yMax);
}

}  // namespace qvbench
