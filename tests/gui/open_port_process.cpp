// SPDX-License-Identifier: GPL-3.0-or-later
// A second instance of the main window in a process of its own, for the
// tests of two instances: it clicks "打开串口" on COM1 as QUILVANE_PORTS maps
// it, prints what happened on its standard output ("port open: 0|1" and
// "message box: <text>" for each box) and closes its window again. What the
// engine says on failure goes to its standard error as in the program.
#include <QAbstractButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"

int main() {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  if (!dlg.Create()) return 1;
  QTest::mouseClick(dlg.GetDlgItem(res::IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
  std::printf("port open: %d\n", dlg.m_bPortOpen);
  for (const platform::CString& text : boxes.Texts()) {
    std::printf("message box: %s\n", qvtest::ToUtf8(text).c_str());
  }
  dlg.DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
  return 0;
}
