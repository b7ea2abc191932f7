// The device goes away while data flows (the far side of the pseudo-terminal
// closes): the window shows no message box, keeps what it received, closes
// the port on a click, refuses to open the device that is gone, and opens
// and receives on another device.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/testkit/pty_pair.h"
#include "tests/testkit/vanishing_device.h"

using namespace platform;
using namespace res;

namespace {

constexpr size_t kBytesBeforeLoss = 256 * 1024;

class DeviceLossTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    CreateWindow(lost.SlavePath());
  }

  void Click(int id) { QTest::mouseClick(dlg->GetDlgItem(id)->GetWidget(), Qt::LeftButton); }
  std::string Text(int id) { return qvtest::ToUtf8(dlg->GetDlgItem(id)->GetWindowText()); }
  // Runs the window for `ms`.
  void Run(int ms) {
    qvtest::WaitUntil([] { return false; }, ms);
  }

  // The device that goes away holds no slave side of its own, so closing its
  // master hangs the line up; the other one is there from the start, so it
  // cannot take the lost one's number.
  qvtest::PtyPair lost;
  qvtest::PseudoTerminal next;
  qvtest::MessageBoxRecorder boxes;
};

TEST_F(DeviceLossTest, LossWhileReceivingShowsNoBoxAndAnotherDeviceWorksAfterClosing) {
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);

  // The device writes lines and goes away in the middle of the stream, while
  // the window is still taking it in.
  size_t written = 0;
  {
    qvtest::VanishingDevice device(lost, kBytesBeforeLoss);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return device.Gone(); }, 20000));
    written = device.Written();
  }
  EXPECT_GT(dlg->m_nRxCount, 0) << "the loss came while data flowed";
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_serial.LineHungUp(); }, 10000));
  Run(300);

  // What the user sees: the window as it was, the counter standing.
  EXPECT_TRUE(boxes.Texts().empty()) << qvtest::ToUtf8(boxes.Texts().front());
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(Text(IDC_BTN_OPEN), "关闭串口");
  EXPECT_EQ(Text(IDC_EDIT_HINT), "成功打开了串口");
  const int counted = dlg->m_nRxCount;
  EXPECT_GT(counted, 0);
  EXPECT_LE(static_cast<size_t>(counted), written);
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), std::to_string(counted));

  // A send to the device that is gone is counted and goes nowhere, quietly.
  dlg->m_pageSingle.SetDlgItemText(tab1::IDC_EDIT_SENDTEXT, u"ping");
  QTest::mouseClick(dlg->m_pageSingle.GetDlgItem(tab1::IDC_BTN_SEND)->GetWidget(), Qt::LeftButton);
  Run(200);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(Text(IDC_EDIT_TXCOUNT), "4");
  EXPECT_EQ(dlg->m_nRxCount, counted);

  Click(IDC_BTN_OPEN);
  EXPECT_EQ(dlg->m_bPortOpen, 0);
  EXPECT_EQ(Text(IDC_BTN_OPEN), "打开串口");
  EXPECT_EQ(Text(IDC_EDIT_HINT), "串口已经关闭");
  EXPECT_TRUE(boxes.Texts().empty());

  // The lost device cannot be opened again.
  Click(IDC_BTN_OPEN);
  EXPECT_EQ(dlg->m_bPortOpen, 0);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(qvtest::ToUtf8(boxes.Texts().front()), "打开串口失败");

  // Another device under the same name: opened, and its bytes come in.
  qvtest::SetPortMap("COM1=" + next.SlavePath());
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), "0");
  next.Write("after the loss\r\n");
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 16; }, 10000));
  EXPECT_TRUE(Text(IDC_EDIT_RECV).ends_with("after the loss\r\n"));
  next.Write("and more\r\n");
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 26; }, 10000));
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

}  // namespace
