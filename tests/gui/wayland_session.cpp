// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the platform QT_QPA_PLATFORM names, for the Wayland
// smoke test (tests/gui/wayland_smoke_test.sh runs it on Weston's headless
// compositor): it waits until the compositor has mapped the window, clicks
// "打开串口" on COM1 as QUILVANE_PORTS maps it, and waits for a line from the
// device. Prints each step on standard output; exits 0 when all happened.
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"

int main() {
  qvtest::App();
  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  qvtest::MessageBoxRecorder boxes;
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  if (!dlg.Create()) return 1;
  const bool mapped = QTest::qWaitForWindowExposed(dlg.GetWidget(), 10000);
  std::printf("window mapped: %d\n", mapped ? 1 : 0);
  QTest::mouseClick(dlg.GetDlgItem(res::IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
  std::printf("port open: %d\n", dlg.m_bPortOpen);
  std::string line;
  const bool arrived = dlg.m_bPortOpen == 1 && qvtest::WaitUntil([&] {
                         const std::string text =
                             qvtest::ToUtf8(dlg.GetDlgItemText(res::IDC_EDIT_RECV));
                         const auto end = text.find('\n');
                         if (end == std::string::npos) return false;
                         line = text.substr(0, end);
                         return true;
                       });
  std::printf("line: %s\n", arrived ? line.c_str() : "(none)");
  for (const platform::CString& text : boxes.Texts()) {
    std::printf("message box: %s\n", qvtest::ToUtf8(text).c_str());
  }
  std::fflush(stdout);
  dlg.DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
  return mapped && arrived && boxes.Texts().empty() ? 0 : 1;
}
