// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window with COM1 on a serial server (ser2net
// on 127.0.0.1 over RFC 2217, a pseudo-terminal behind it) after the remote
// device sent a few lines (default docs/remote-port.png).
#include <QTest>
#include <cstdio>

#include "platform/codepage.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/screenshot_session.h"
#include "tests/testkit/ser2net_server.h"

int main(int argc, char* argv[]) {
  const char* path = argc > 1 ? argv[1] : "docs/remote-port.png";
  qvtest::App();
  qvtest::PseudoTerminal device;
  qvtest::Ser2NetServer server(device.SlavePath());
  if (qvtest::Ser2NetServer::ProgramPath().empty() || !server.Start()) {
    std::printf("ser2net cannot be started\n");
    return 1;
  }
  bool saved = false;
  {
    qvtest::ScreenshotSession session(server.Rfc2217Url());
    CQuilvaneDlg& dlg = session.Window();
    session.OpenPort();
    const std::string text =
        platform::EncodeAnsi(u"lab-pi: 实验室温度 21.5 C\r\nlab-pi: ready\r\n");
    const bool held = qvtest::WaitUntil([&] { return server.HoldsDevice(); });
    device.Write(text);
    saved = held &&
            qvtest::WaitUntil([&] { return dlg.m_nRxCount == static_cast<int>(text.size()); }) &&
            (QTest::qWait(100), session.Save(path));
  }
  if (!saved) std::printf("the picture was not made\n");
  return saved ? 0 : 1;
}
