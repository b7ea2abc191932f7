// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window with the line strip at its bottom: a
// port open on a fake driver with modem lines, DTR raised by a click, and
// the far end holding CTS and DSR up (default docs/line-strip.png).
#include <sys/ioctl.h>

#include <QAbstractButton>
#include <QTest>

#include "tests/gui/screenshot_session.h"
#include "tests/testkit/ioctl_recorder.h"

int main(int argc, char* argv[]) {
  qvtest::ScreenshotSession session;
  qvtest::FakeModemDriver driver(session.Device().SlavePath());
  session.OpenPort();
  QWidget* strip = session.Window().m_lineStrip->Widget();
  for (QAbstractButton* button : strip->findChildren<QAbstractButton*>()) {
    if (button->text() == u"DTR"_qs) QTest::mouseClick(button, Qt::LeftButton);
  }
  driver.SetInputLines(TIOCM_CTS | TIOCM_DSR);
  session.Receive(
      u"ets Jan  8 2013,rst cause:2, boot mode:(3,6)\r\nload 0x4010f000, len 3460\r\n"
      u"CTS 与 DSR 由设备拉起；DTR 已置位。\r\n");
  QTest::qWait(300);  // the lamps' report is posted to the window
  return session.Save(argc > 1 ? argv[1] : "docs/line-strip.png") ? 0 : 1;
}
