// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "plot/axis_ticks.h"
#include "plot/column_reduce.h"

namespace plot {

namespace {

// Room for the axes' numbers around the plot area.
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 10;
constexpr int kBottomMargin = 24;
constexpr int kMostYTicks = 6;

constexpr QRgb kColors[kMaxSeries] = {
    0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b, 0xe377c2, 0x7f7f7f,
    0xbcbd22, 0x17becf, 0xe6ab02, 0x66a61e, 0x7570b3, 0xe7298a, 0x1b9e77, 0xd95f02,
};

QString Number(double value) {
  return QString::number(value, 'g', 6);
}

}  // namespace

QColor SeriesColor(std::size_t index) {
  return QColor(kColors[index % kMaxSeries]);
}

PlotCanvas::PlotCanvas(const SeriesStore& store, const PlotOptions& options, QWidget* parent)
    : QWidget(parent), m_store(store), m_options(options) {
  setMouseTracking(true);
  setMinimumSize(240, 160);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotCanvas::Redraw() {
  if (m_bHeld) return;
  m_bStale = true;
  update();
}

void PlotCanvas::RedrawShown() {
  ForgetColumns();
  m_bStale = true;
  update();
}

void PlotCanvas::SetHeld(bool held) {
  if (held && !m_bHeld) {
    m_held = m_store.All();
  } else if (!held) {
    std::vector<Series>().swap(m_held);
  }
  m_bHeld = held;
  ForgetColumns();
}

void PlotCanvas::ForgetColumns() {
  for (ColumnCache& cache : m_columns) cache.Forget();
}

const std::vector<Series>& PlotCanvas::Drawn() const {
  return m_bHeld ? m_held : m_store.All();
}

bool PlotCanvas::Shown(const Series& series) const {
  return std::find(m_options.hidden.begin(), m_options.hidden.end(), series.name) ==
         m_options.hidden.end();
}

double PlotCanvas::XOf(const SeriesPoint& point) const {
  return m_options.xAxis == XAxis::kSample ? static_cast<double>(point.sample) : point.seconds;
}

void PlotCanvas::resizeEvent(QResizeEvent*) {
  // A new size needs a new picture even while held; it shows the held points.
  m_bStale = true;
}

void PlotCanvas::paintEvent(QPaintEvent*) {
  if (m_bStale || m_picture.size() != size() * devicePixelRatioF()) Render();
  QPainter painter(this);
  painter.drawImage(0, 0, m_picture);
  if (m_nMouseX >= m_axes.area.left() && m_nMouseX <= m_axes.area.right()) {
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
    painter.drawLine(m_nMouseX, m_axes.area.top(), m_nMouseX, m_axes.area.bottom());
  }
}

void PlotCanvas::Render() {
  m_bStale = false;
  ++m_nFrames;
  const qreal ratio = devicePixelRatioF();
  if (m_picture.size() != size() * ratio) {
    // Opaque, so the spans are plain stores and the widget blits it as is.
    m_picture = QImage(size() * ratio, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
  }
  m_picture.fill(palette().color(QPalette::Base));
  QPainter painter(&m_picture);
  const QRect area = rect().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
  m_axes.area = area;
  if (area.width() < 2 || area.height() < 2) return;

  // X: the span the shown series keep.
  double xMin = std::numeric_limits<double>::infinity();
  double xMax = -xMin;
  for (const Series& series : Drawn()) {
    if (!Shown(series) || series.points.Size() == 0) continue;
    xMin = std::min(xMin, XOf(series.points.At(0)));
    xMax = std::max(xMax, XOf(series.points.Newest()));
  }
  const bool any = xMin <= xMax;
  if (!any) {
    xMin = 0;
    xMax = 1;
  }
  // The newest point falls in the last column; the grid moves by whole
  // columns, so columns that cannot change are reduced once.
  const ColumnGrid columns = FitGrid(xMin, xMax, area.width(), m_gridWidth);
  m_gridWidth = GridWidth(columns);

  const std::vector<Series>& drawn = Drawn();
  m_columns.resize(drawn.size());
  std::vector<const std::vector<ColumnRange>*> reduced(drawn.size(), nullptr);
  double yMin = std::numeric_limits<double>::infinity();
  double yMax = -yMin;
  for (std::size_t s = 0; s < drawn.size(); ++s) {
    if (!Shown(drawn[s])) continue;
    reduced[s] = &m_columns[s].Reduce(drawn[s].points, m_options.xAxis, columns);
    for (const ColumnRange& column : *reduced[s]) {
      if (column.empty) continue;
      yMin = std::min(yMin, column.min);
      yMax = std::max(yMax, column.max);
    }
  }
  if (!m_options.autoscale) {
    yMin = m_options.yMin;
    yMax = m_options.yMax;
  } else if (yMin > yMax) {
    yMin = 0;
    yMax = 1;
  } else {
    const double pad = (yMax - yMin) * 0.05;
    yMin -= pad;
    yMax += pad;
  }
  if (!(yMax > yMin)) {
    yMin -= 1;
    yMax += 1;
  }
  m_axes = {columns.XOf(columns.first), columns.XOf(columns.first + columns.count), yMin, yMax,
            area};
  const auto yPixel = [&](double value) {
    return area.bottom() - (value - yMin) / (yMax - yMin) * (area.height() - 1);
  };

  // Grid and the axes' numbers.
  const QColor text = palette().color(QPalette::Text);
  const QColor grid = palette().color(QPalette::Midlight);
  const AxisTicks ticks = NiceTicks(yMin, yMax, kMostYTicks);
  m_yLabels.clear();
  for (const double value : ticks.values) {
    const int y = static_cast<int>(std::lround(yPixel(value)));
    painter.setPen(grid);
    painter.drawLine(area.left(), y, area.right(), y);
    painter.setPen(text);
    m_yLabels << QString::fromStdString(TickLabel(value, ticks.step));
    painter.drawText(QRect(0, y - 10, kLeftMargin - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
                     m_yLabels.back());
  }
  painter.setPen(text);
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  if (any) {
    const QRect below(area.left(), area.bottom() + 4, area.width(), kBottomMargin - 4);
    painter.drawText(below, Qt::AlignLeft | Qt::AlignTop, Number(xMin));
    painter.drawText(below, Qt::AlignRight | Qt::AlignTop, Number(xMax));
  }

  // The series: per column one span of rows from its least to its greatest
  // value with the halves of the joins to its neighbours, so a column's
  // spread shows whole and the line runs on to the next column. Filled
  // straight into the picture: Qt's line rasterizer blends and clips pixel
  // by pixel, and with many points a column most of a frame went there
  // (docs/performance.md).
  painter.end();
  const RowScale scale{static_cast<double>(area.bottom()), yMin,
                       (area.height() - 1) / (yMax - yMin)};
  for (std::size_t s = 0; s < reduced.size(); ++s) {
    if (reduced[s] != nullptr) FillSpans(*reduced[s], scale, SeriesColor(s));
  }
}

void PlotCanvas::FillSpans(const std::vector<ColumnRange>& columns, const RowScale& scale,
                           QColor color) {
  const QRect& area = m_axes.area;
  const std::vector<PixelSpan> spans = ColumnSpans(columns, scale, area.top(), area.bottom());
  // The picture has device pixels: a column is every device pixel of its
  // logical pixel, as a one-pixel line scaled up would be.
  const qreal ratio = m_picture.devicePixelRatio();
  const auto device = [ratio](int logical) {
    return static_cast<int>(std::floor(logical * ratio));
  };
  const QRgb rgb = color.rgb();
  const qsizetype stride = m_picture.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  QRgb* const bits = reinterpret_cast<QRgb*>(m_picture.bits());
  for (std::size_t c = 0; c < spans.size(); ++c) {
    const PixelSpan& span = spans[c];
    if (span.empty) continue;
    const int x = area.left() + static_cast<int>(c);
    const int xEnd = std::min(std::max(device(x + 1), device(x) + 1), m_picture.width());
    const int yEnd =
        std::min(std::max(device(span.bottom + 1), device(span.top) + 1), m_picture.height());
    for (int column = device(x); column < xEnd; ++column) {
      QRgb* pixel = bits + static_cast<qsizetype>(device(span.top)) * stride + column;
      for (int row = device(span.top); row < yEnd; ++row, pixel += stride) *pixel = rgb;
    }
  }
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* event) {
  m_nMouseX = event->position().toPoint().x();
  update();
  if (!m_showReadout) return;
  const QRect& area = m_axes.area;
  if (m_nMouseX < area.left() || m_nMouseX > area.right() || area.width() < 2) {
    m_showReadout({});
    return;
  }
  const double x =
      m_axes.xFrom + (m_nMouseX - area.left()) * (m_axes.xTo - m_axes.xFrom) / area.width();
  QString readout = QStringLiteral("X %1").arg(Number(x));
  const std::vector<Series>& all = Drawn();
  for (const Series& series : all) {
    if (!Shown(series) || series.points.Size() == 0) continue;
    // The point nearest x: the points are in ascending x.
    std::size_t low = 0;
    std::size_t high = series.points.Size() - 1;
    while (low < high) {
      const std::size_t middle = (low + high) / 2;
      if (XOf(series.points.At(middle)) < x) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low > 0 &&
        std::fabs(XOf(series.points.At(low - 1)) - x) < std::fabs(XOf(series.points.At(low)) - x)) {
      --low;
    }
    readout += QStringLiteral("   %1: %2")
                   .arg(QString::fromStdU16String(series.name))
                   .arg(Number(series.points.At(low).value));
  }
  m_showReadout(readout);
}

void PlotCanvas::leaveEvent(QEvent*) {
  m_nMouseX = -1;
  update();
  if (m_showReadout) m_showReadout({});
}

}  // namespace plot
