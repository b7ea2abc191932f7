// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window's port-settings corner with the port
// list opened, to the path given (default docs/port-list.png).
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

int main(int argc, char* argv[]) {
  const char* out = argc > 1 ? argv[1] : "docs/port-list.png";
  qvtest::App();
  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  CQuilvaneDlg::s_pfnListPorts = [] {
    return ListSerialPorts("/nonexistent-sysfs-tty", std::getenv("QUILVANE_PORTS"));
  };
  CQuilvaneDlg dlg;
  AfxSetMainWnd(&dlg);
  dlg.Create();
  QWidget* window = dlg.GetWidget();
  // Open the list with a click, as a user does.
  auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(res::IDC_COMBO_PORT)->GetWidget());
  QWidget* popup = nullptr;
  if (QTest::qWaitForWindowExposed(window)) {
    QTest::mouseClick(combo, Qt::LeftButton);
    popup = combo->view()->window();
  }
  if (popup == nullptr || !QTest::qWaitForWindowExposed(popup)) {
    std::printf("the port list did not open\n");
    return 1;
  }
  QApplication::processEvents();

  // The popup is a window of its own: draw it over the main window below
  // the combo, where it opens on a screen that holds the whole window (the
  // offscreen screen is smaller and pushes it aside), then keep the
  // settings corner with the list.
  const QPoint popupAt = combo->geometry().bottomLeft() + QPoint(0, 1);
  const QRect popupRect(popupAt, popup->size());
  const QRect settings = dlg.GetDlgItem(res::IDC_MAIN_LABEL_CONFIG)
                             ->GetWidget()
                             ->geometry()
                             .united(dlg.GetDlgItem(res::IDC_BTN_OPEN)->GetWidget()->geometry());
  const QRect shown = QRect(settings.left(), 0, window->width() - settings.left(), 1)
                          .united(settings)
                          .united(popupRect)
                          .adjusted(-12, 0, 12, 12);
  QPixmap picture(window->size().expandedTo(QSize(shown.right() + 1, shown.bottom() + 1)));
  picture.fill(window->palette().color(QPalette::Window));
  {
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, window->grab());
    painter.drawPixmap(popupAt, popup->grab());
  }
  const bool saved = picture.copy(shown).save(QString::fromLocal8Bit(out));
  std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", out, shown.width(),
              shown.height());
  combo->hidePopup();
  dlg.DestroyWindow();
  AfxSetMainWnd(nullptr);
  return saved ? 0 : 1;
}
