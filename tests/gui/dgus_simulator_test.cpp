// SPDX-License-Identifier: GPL-3.0-or-later
// The DGUS page against the device simulator in DGUS mode, run as a child
// process and mapped as COM1: "获取版本号" asks the screen for its version,
// and the screen's answer appears in the receive area as hex.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <memory>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/testkit/device_simulator_process.h"
#include "tools/device_simulator/dgus_device.h"

using namespace platform;

namespace {

constexpr int kDgusTab = 2;

class DgusSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    ASSERT_TRUE(screen.Running()) << "the simulator did not start: " << QV_DEVSIM_PATH;
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    qvtest::SetPortMap("COM1=" + screen.SlavePath());
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
  }
  void TearDown() override {
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    qvtest::SetPortMap("");
  }

  void Click(CDialog& dialog, int id) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)->GetWidget()),
                      Qt::LeftButton);
  }
  CString Received() { return dlg->GetDlgItemText(res::IDC_EDIT_RECV); }

  qvtest::DeviceSimulatorProcess screen{QV_DEVSIM_PATH, "dgus"};
  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
};

TEST_F(DgusSimulatorTest, VersionButtonGetsTheScreensAnswerShownAsHex) {
  Click(*dlg, res::IDC_CHECK_HEXDISP);
  Click(*dlg, res::IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  auto* strip = static_cast<detail::TabControlWidget*>(dlg->m_tabPages.GetWidget())->Strip();
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(kDgusTab).center());
  CTab3Diag& page = dlg->m_pageDgus;
  QTest::keyClicks(page.GetDlgItem(res::tab3::IDC_EDIT_DGUS_HEAD)->GetWidget(), "5AA5");

  Click(page, res::tab3::IDC_BTN_DGUS_VERSION);
  char version[4];
  std::snprintf(version, sizeof version, "%02X ", devsim::kDgusVersion);
  const std::string expected = "5A A5 04 81 00 01 " + std::string(version);
  EXPECT_TRUE(qvtest::WaitUntil([&] { return qvtest::ToUtf8(Received()) == expected; }, 5000))
      << "received: " << qvtest::ToUtf8(Received());
  EXPECT_EQ(dlg->m_nRxCount, 7);
  EXPECT_EQ(qvtest::ToUtf8(dlg->m_editTxCount.GetWindowText()), "6");

  // A page switch is taken without an answer; the next read still is answered.
  Click(page, res::tab3::IDC_BTN_DGUS_NEXT);
  Click(page, res::tab3::IDC_BTN_DGUS_VERSION);
  EXPECT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 14; }, 5000));
  EXPECT_EQ(qvtest::ToUtf8(Received()), expected + expected);
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
