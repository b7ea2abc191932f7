// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window at its opening size, with a port open
// and a few lines received, to the path given (default docs/main-window.png).
#include "tests/gui/screenshot_session.h"

int main(int argc, char* argv[]) {
  qvtest::ScreenshotSession session;
  session.OpenPort();
  session.Receive(
      u"Quilvane 串口助手 v0.6\r\nAT+GMR\r\nOK\r\n温度: 23.5 度  湿度: 41%\r\n"
      u"0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ "
      u"abcdefghijklmnopqrstuvwxyz\r\n收到数据，一切正常。\r\n");
  return session.Save(argc > 1 ? argv[1] : "docs/main-window.png") ? 0 : 1;
}
