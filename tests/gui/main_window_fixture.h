// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixture for tests of the main window on a pseudo-terminal: the window
// lists only the ports QUILVANE_PORTS maps, and is made and destroyed (which
// saves its settings) when the test says.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "tests/gui/gui_test_support.h"

namespace qvtest {

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    CQuilvaneDlg::s_pfnListPorts = &MappedPortsOnly;
  }
  void TearDown() override {
    DestroyWindow();
    SetPortMap("");
  }

  // A new main window, with COM1 mapped to `devicePath`.
  void CreateWindow(const std::string& devicePath) {
    SetPortMap("COM1=" + devicePath);
    dlg = std::make_unique<CQuilvaneDlg>();
    platform::AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
  }
  // Shows page `index` of the tab control by a click on its tab.
  void ClickTab(int index) {
    auto* strip =
        static_cast<platform::detail::TabControlWidget*>(dlg->m_tabPages.GetWidget())->Strip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(index).center());
  }
  void DestroyWindow() {
    if (!dlg) return;
    dlg->DestroyWindow();
    platform::AfxSetMainWnd(nullptr);
    dlg.reset();
  }

  std::unique_ptr<CQuilvaneDlg> dlg;
};

}  // namespace qvtest
