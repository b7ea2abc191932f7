// SPDX-License-Identifier: GPL-3.0-or-later
// Writes two pictures of the main window around a device that goes away and
// comes back behind a link: after the unplug (default docs/device-gone.png)
// and after the port was opened again by itself (default docs/device-back.png).
#include <stdlib.h>

#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/gui/gui_test_support.h"
#include "tests/gui/screenshot_session.h"
#include "tests/testkit/linked_device.h"

namespace {

bool HintSays(CQuilvaneDlg& dlg, const char* text) {
  return qvtest::WaitUntil([&] { return qvtest::ToUtf8(dlg.m_editHint.GetWindowText()) == text; },
                           10000);
}

// Lets the window's next frame show what was just set, then saves.
bool SaveAfterFrame(qvtest::ScreenshotSession& session, const char* path) {
  QTest::qWait(100);
  return session.Save(path);
}

bool DeviceSays(qvtest::LinkedDevice& device, CQuilvaneDlg& dlg, const std::string& line) {
  const int before = dlg.m_nRxCount;
  return device.Pty().Write(line) &&
         qvtest::WaitUntil([&] { return dlg.m_nRxCount == before + int(line.size()); }, 10000);
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* gone = argc > 1 ? argv[1] : "docs/device-gone.png";
  const char* back = argc > 2 ? argv[2] : "docs/device-back.png";
  char folder[] = "/tmp/qv-device-shot-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  bool saved = false;
  {
    qvtest::LinkedDevice device(std::string(folder) + "/ttyUSB-link");
    qvtest::ScreenshotSession session(std::string(folder) + "/ttyUSB-link");
    CQuilvaneDlg& dlg = session.Window();
    session.OpenPort();
    const bool shown = DeviceSays(device, dlg, "sensor 21.5 C\r\nsensor 21.6 C\r\n");
    device.Unplug();
    saved = shown && HintSays(dlg, "串口已断开") && SaveAfterFrame(session, gone);
    device.Plug();
    saved = saved && HintSays(dlg, "串口已重新连接") &&
            DeviceSays(device, dlg, "boot: ready\r\nsensor 21.7 C\r\n") &&
            SaveAfterFrame(session, back);
  }
  std::filesystem::remove_all(folder);
  if (!saved) std::printf("the pictures were not made\n");
  return saved ? 0 : 1;
}
