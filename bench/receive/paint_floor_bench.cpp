// SPDX-License-Identifier: GPL-3.0-or-later
// What showing text at the line rate costs at the least, on the display Qt
// is given (run it on Xvfb with QT_QPA_PLATFORM=xcb, see flood_bench.sh):
//   1. a bare widget the size of the receive area, repainted every frame
//      (background only): the floor of any view that changes every frame;
//   2. the same drawing the newest lines with the receive area's glyph
//      painter: the floor of a view that shows new text every frame;
//   3. the receive area itself in the main window, fed at the line rate
//      straight through AppendAtEnd with the 200-line rule (no port, no
//      counter, no hand-offs).
// Each runs `seconds` (default 10) and prints the CPU share of one core of
// this process and the paints a second, and the share per 10 paints a
// second, which compares the three at any frame rate. At 138240 bytes/s of
// 62-byte lines every frame brings more new lines than the area shows, so
// every paint repaints all of it.
//
// Usage: paint_floor_bench [seconds]
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "app/quilvane_dlg.h"
#include "bench/process_figures.h"
#include "platform/gui/frame_clock.h"
#include "platform/gui/glyph_row_painter.h"
#include "platform/gui/multi_line_edit.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/paint_counter.h"

namespace {

constexpr double kLineRate = 138240.0;  // bytes/s at 1382400 baud
constexpr int kLineBytes = 62;          // 60 characters, CR LF

QString Line(long long n) {
  return QStringLiteral("t=%1 temp=23.5 humi=41 你好 abcdefghijzzzzzzzz")
      .arg(n, 16, 10, QLatin1Char('0'));
}

// A view with the receive area's size and font that shows the newest lines.
class FloorView : public QWidget {
 public:
  FloorView(QSize size, const QFont& font, bool drawText) : m_bDrawText(drawText) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFont(font);
    resize(size);
    m_glyphs.SetFont(font);
  }
  void Add(const QString& line) {
    m_lines.push_back(line);
    if (m_lines.size() > 200) m_lines.pop_front();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    if (!m_bDrawText) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetricsF metrics(font());
    const qreal height = metrics.lineSpacing();
    const int rows = static_cast<int>(this->height() / height);
    qreal y = 0;
    for (size_t i = m_lines.size() > static_cast<size_t>(rows) ? m_lines.size() - rows : 0;
         i < m_lines.size(); ++i, y += height) {
      m_glyphs.Draw(painter, QPointF(4, y + metrics.ascent()), m_lines[i]);
    }
  }

 public:
  int paints = 0;

 private:
  bool m_bDrawText;
  std::deque<QString> m_lines;
  platform::GlyphRowPainter m_glyphs;
};

struct Figures {
  double cpuShare;  // % of one core
  double seconds;
};

void Print(const char* what, const Figures& f, int paints) {
  const double perSecond = paints / f.seconds;
  std::printf("%-36s %5.2f %% of one core, %4.1f paints/s, %5.2f %% per 10 paints/s\n", what,
              f.cpuShare, perSecond, perSecond > 0 ? 10 * f.cpuShare / perSecond : 0.0);
}

// Calls `feed(from, to)` once a frame with the lines due at the line rate,
// for `seconds`, and returns the CPU share of one core this process used.
template <class Feed>
Figures RunAtLineRate(double seconds, Feed feed) {
  QEventLoop loop;
  QTimer frame;
  frame.setTimerType(Qt::PreciseTimer);
  frame.setInterval(platform::detail::FrameClock::kFrameMs);
  QElapsedTimer clock;
  long long sent = 0;
  QObject::connect(&frame, &QTimer::timeout, &loop, [&] {
    const auto due = static_cast<long long>(clock.nsecsElapsed() / 1e9 * kLineRate / kLineBytes);
    feed(sent, due);
    sent = due;
    if (clock.elapsed() >= seconds * 1000) loop.quit();
  });
  const double cpu0 = qvbench::ProcessCpuSeconds();
  clock.start();
  frame.start();
  loop.exec();
  const double elapsed = clock.nsecsElapsed() / 1e9;
  return {100.0 * (qvbench::ProcessCpuSeconds() - cpu0) / elapsed, elapsed};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 10;
  qvtest::App();
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  dlg.Create();
  dlg.ShowWindow(platform::SW_SHOW);
  qvtest::WaitUntil([] { return false; }, 500);  // shown and painted
  auto* area = qobject_cast<platform::detail::MultiLineEdit*>(
      dlg.GetDlgItem(res::IDC_EDIT_RECV)->GetWidget());
  const QSize size = area->viewport()->size();
  std::printf("repainting a %dx%d area every %d ms on \"%s\" (QT_QPA_PLATFORM=%s)\n", size.width(),
              size.height(), platform::detail::FrameClock::kFrameMs,
              std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "",
              std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "");

  for (const bool drawText : {false, true}) {
    FloorView view(size, area->font(), drawText);
    view.show();
    qvtest::WaitUntil([] { return false; }, 300);
    view.paints = 0;
    const Figures f = RunAtLineRate(seconds, [&](long long from, long long to) {
      for (long long n = from; n < to; ++n) view.Add(Line(n));
      view.update();
    });
    Print(drawText ? "floor: repaint + the newest lines" : "floor: repaint only", f, view.paints);
  }

  auto* recv = static_cast<platform::CEdit*>(dlg.GetDlgItem(res::IDC_EDIT_RECV));
  qvtest::PaintCounter areaPaints(area->viewport());
  const Figures f = RunAtLineRate(seconds, [&](long long from, long long to) {
    // A batch a frame, as at the line rate with the reader's gathering.
    platform::CString batch;
    for (long long n = from; n < to; ++n) batch += Line(n).toStdU16String() + u"\r\n";
    if (!batch.empty()) recv->AppendAtEnd(batch);
    if (recv->GetLineCount() > 200) recv->SetWindowText(u"");
  });
  Print("receive area fed at the line rate", f, areaPaints.paints);
  dlg.DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
  return 0;
}
