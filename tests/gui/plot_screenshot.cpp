// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the plot window fed by the device simulator in plot
// mode (default docs/plot.png): the main window receiving, the plot opened
// from the receive area's context menu, about two periods of the waves in,
// and the readout under the mouse.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "plot/plot_canvas.h"
#include "plot/plot_window.h"
#include "res/resource_ids.h"
#include "tests/gui/screenshot_session.h"
#include "tests/testkit/device_simulator_process.h"
#include "tools/device_simulator/plot_device.h"

int main(int argc, char* argv[]) {
  qvtest::DeviceSimulatorProcess waves(QV_DEVSIM_PATH, "plot");
  if (!waves.Running()) return 1;
  qvtest::ScreenshotSession session(waves.SlavePath());
  session.OpenPort();
  CQuilvaneDlg& window = session.Window();
  // The last item of the receive area's context menu.
  auto* area = qobject_cast<QPlainTextEdit*>(window.GetDlgItem(res::IDC_EDIT_RECV)->GetWidget());
  QWidget* viewport = area->viewport();
  const QPoint click = viewport->rect().center();
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, click, viewport->mapToGlobal(click));
  QApplication::sendEvent(viewport, &menuEvent);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu == nullptr) {
    std::fprintf(stderr, "plot_screenshot: no context menu\n");
    return 1;
  }
  menu->actions().back()->trigger();
  menu->close();
  qvtest::WaitUntil([&] { return !window.m_plot.isNull(); }, 2000);
  if (window.m_plot.isNull()) {
    std::fprintf(stderr, "plot_screenshot: no plot window\n");
    return 1;
  }
  plot::PlotWindow& plotWindow = *window.m_plot;
  plotWindow.resize(760, 420);
  const int lines = 2 * devsim::kPlotLinesPerWave + 30;
  qvtest::WaitUntil(
      [&] {
        const auto& all = plotWindow.Store().All();
        return !all.empty() && all[0].points.Size() >= static_cast<size_t>(lines);
      },
      lines * devsim::kPlotPeriodMs * 3 + 5000);
  QTest::mouseClick(plotWindow.findChild<QPushButton*>(),
                    Qt::LeftButton);  // pause: a still picture
  // The readout where the mouse rests, two thirds across.
  plot::PlotCanvas* canvas = plotWindow.Canvas();
  const QPoint at(canvas->width() * 2 / 3, canvas->height() / 2);
  QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QApplication::processEvents();
  return session.Save(argc > 1 ? argv[1] : "docs/plot.png", &plotWindow) ? 0 : 1;
}
