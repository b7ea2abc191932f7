// SPDX-License-Identifier: GPL-3.0-or-later
// Writes pictures of the main window at its minimum size (the size it opens
// with) and at the size of a full-HD screen, as a maximised window has it,
// with a port open and a few lines received:
// docs/main-window-minimum.png and docs/main-window-full-hd.png.
#include <QApplication>
#include <QWidget>

#include "tests/gui/screenshot_session.h"

int main() {
  qvtest::ScreenshotSession session;
  session.OpenPort();
  session.Receive(
      u"AT+GMR\r\nOK\r\n温度: 23.5 度  湿度: 41%\r\n"
      u"0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz\r\n");
  QWidget* window = session.Window().GetWidget();
  bool saved = session.Save("docs/main-window-minimum.png");
  window->resize(1920, 1080);
  QApplication::processEvents();
  saved = session.Save("docs/main-window-full-hd.png") && saved;
  return saved ? 0 : 1;
}
