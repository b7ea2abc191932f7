// SPDX-License-Identifier: GPL-3.0-or-later
// The shared sent-byte counter across the three sending pages: it shows the
// running total of the page that sent last, and each page keeps its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <limits>
#include <memory>
#include <string>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

// Clicks the send buttons of three pages in a real main window whose COM1 is a pseudo-terminal,
// and compares the shared counter with each page's own total. SetUp maps the port, creates the
// dialog and opens the port, which the sends depend on. Each send is followed by CounterAfter,
// which takes the sent bytes off the device before it reads the counter. The totals build up
// within a test, so the order of the clicks matters.
class SentCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = [] {
      return ListSerialPorts("/nonexistent-sysfs-tty", std::getenv("QUILVANE_PORTS"));
    };
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
    QTest::mouseClick(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }
  void TearDown() override {
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    // The port map outlives the dialog, so it is emptied here to keep this test's device path from
    // the next one.
    qvtest::SetPortMap("");
  }

  void ShowTab(int index) {
    static_cast<detail::TabControlWidget*>(dlg->GetDlgItem(res::IDC_TAB_PAGES)->GetWidget())
        ->Strip()
        ->setCurrentIndex(index);
    QApplication::processEvents();
  }
  void Click(CDialog& page, int id) {
    QTest::mouseClick(page.GetDlgItem(id)->GetWidget(), Qt::LeftButton);
  }
  // Adds to what the field already holds, since nothing is cleared first.
  void Type(CDialog& page, int id, const char* text) {
    QWidget* edit = page.GetDlgItem(id)->GetWidget();
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }
  // The counter, after the bytes of the last send reached the device.
  std::string CounterAfter(size_t bytesSent) {
    // Taking exactly this send's bytes leaves none behind that could satisfy the read after the
    // next send.
    device.Read(bytesSent);
    return qvtest::ToUtf8(dlg->m_editTxCount.GetWindowText());
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  // Declared after the device and the message box recorder, so it is destroyed before them.
  std::unique_ptr<CQuilvaneDlg> dlg;
};

TEST_F(SentCounterTest, TheCounterShowsTheTotalOfThePageThatSentLast) {
  ShowTab(0);
  Type(dlg->m_pageSingle, res::tab1::IDC_EDIT_SENDTEXT, "0123456789");
  Click(dlg->m_pageSingle, res::tab1::IDC_BTN_SEND);
  EXPECT_EQ(CounterAfter(10), "10");

  ShowTab(1);
  Type(dlg->m_pageMulti, res::tab2::IDC_MULTI_CMD0, "abc");
  Click(dlg->m_pageMulti, res::tab2::IDC_MULTI_SEND0);
  EXPECT_EQ(CounterAfter(3), "3") << "the multi-send page's own total";

  ShowTab(2);
  Type(dlg->m_pageDgus, res::tab3::IDC_EDIT_DGUS_HEAD, "5AA5");  // a screen switch is then 7 bytes
  Click(dlg->m_pageDgus, res::tab3::IDC_BTN_DGUS_SWITCH);
  EXPECT_EQ(CounterAfter(7), "7");
  Click(dlg->m_pageDgus, res::tab3::IDC_BTN_DGUS_SWITCH);
  EXPECT_EQ(CounterAfter(7), "14");

  ShowTab(0);
  // The text typed at the start is still in the field, so the same 10 bytes go out again.
  Click(dlg->m_pageSingle, res::tab1::IDC_BTN_SEND);
  EXPECT_EQ(CounterAfter(10), "20") << "the single-send page kept counting from 10";

  ShowTab(2);
  // This page stood at 14 before the single-send page showed 20, so 7 more bytes give 21, not 27.
  Click(dlg->m_pageDgus, res::tab3::IDC_BTN_DGUS_SWITCH);
  EXPECT_EQ(CounterAfter(7), "21");
  EXPECT_TRUE(boxes.Texts().empty());
}

// Past 2^31 - 1 bytes a page's total goes on from -2^31, as a 32-bit counter
// does, on every page alike.
TEST_F(SentCounterTest, EveryPagesTotalWrapsAt32Bits) {
  Type(dlg->m_pageSingle, res::tab1::IDC_EDIT_SENDTEXT, "0123456789");
  Type(dlg->m_pageMulti, res::tab2::IDC_MULTI_CMD0, "abc");
  Type(dlg->m_pageDgus, res::tab3::IDC_EDIT_DGUS_HEAD, "5AA5");
  struct Case {
    int tab;
    CDialog& page;
    // A reference to the page's own member, so the loop can put the total just below the limit
    // without sending gigabytes.
    int& total;
    int button;
    size_t bytes;
  };
  const Case cases[] = {
      {0, dlg->m_pageSingle, dlg->m_pageSingle.m_nSentTotal, res::tab1::IDC_BTN_SEND, 10},
      {1, dlg->m_pageMulti, dlg->m_pageMulti.m_nSentTotal, res::tab2::IDC_MULTI_SEND0, 3},
      {2, dlg->m_pageDgus, dlg->m_pageDgus.m_nSentTotal, res::tab3::IDC_BTN_DGUS_SWITCH, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    ShowTab(c.tab);
    // One byte reaches the maximum and the second lands on the minimum, so a send of n bytes ends
    // at minimum + n - 2. For 10 bytes that is -2147483648 + 8 = -2147483640.
    c.total = std::numeric_limits<int>::max() - 1;
    Click(c.page, c.button);
    // Both operands are made signed 64-bit, because adding the unsigned size directly would turn
    // the negative minimum into a huge positive number.
    const long long wrapped = static_cast<long long>(std::numeric_limits<int>::min()) +
                              static_cast<long long>(c.bytes) - 2;
    EXPECT_EQ(CounterAfter(c.bytes), std::to_string(wrapped));
    // The stored total must have wrapped as well, not just the text shown.
    EXPECT_EQ(c.total, wrapped);
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
