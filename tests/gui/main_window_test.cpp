// SPDX-License-Identifier: GPL-3.0-or-later
// The main window through real widgets, with pseudo-terminals as COM ports:
// start-up, the port list, opening and closing, and the receive display.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/line_readback.h"

using namespace platform;
using namespace res;

namespace {

// Runs the main window through its real widgets, with two pseudo-terminals in place of serial
// ports. SetUp installs the port source and the name-to-path map, and a test then calls
// CreateWindow, which lists those ports. Tests click and select as a user would, write bytes to a
// terminal's master side, and wait for the received counter before they read the display. Derived
// fixtures change the machine the window finds by overriding PortMap or by replacing a static
// hook, and such changes must be in place before CreateWindow.
class MainWindowTest : public ::testing::Test {
 protected:
  // The window is not created here, so a test or a derived fixture can still replace the static
  // hooks first.
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    // PortMap is virtual, and calling it from SetUp rather than from a constructor lets a derived
    // fixture's override take effect.
    qvtest::SetPortMap(PortMap());
  }
  void TearDown() override {
    // A test may have destroyed and reset the window itself, which leaves nothing to do here.
    if (dlg) {
      dlg->DestroyWindow();
      AfxSetMainWnd(nullptr);
    }
    // The map outlives the fixture, so it is emptied before the paths of this test's terminals go
    // stale.
    qvtest::SetPortMap("");
  }
  // Entries have the form name=path and are separated by semicolons.
  virtual std::string PortMap() {
    return "COM1=" + device.SlavePath() + ";COM2=" + second.SlavePath();
  }

  // Registers the window as the main window before Create runs. A failed ASSERT returns from this
  // helper alone, not from the test, and it needs a void function.
  void CreateWindow() {
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
  }

  // W must be the widget's real class or a base of it: qobject_cast yields null for anything else.
  template <class W>
  W* Widget(int id) {
    return qobject_cast<W*>(dlg->GetDlgItem(id)->GetWidget());
  }
  CString Text(int id) { return dlg->GetDlgItem(id)->GetWindowText(); }
  void Click(int id) { QTest::mouseClick(Widget<QAbstractButton>(id), Qt::LeftButton); }
  int Selection(int id) { return Widget<QComboBox>(id)->currentIndex(); }
  // Sets the row through the control wrapper rather than the mouse. An index past the last row
  // leaves the combo without a selection.
  void Select(int id, int index) { static_cast<CComboBox*>(dlg->GetDlgItem(id))->SetCurSel(index); }
  CString Received() { return Text(IDC_EDIT_RECV); }

  // Waits until the received counter shows `count`.
  bool WaitForCount(long count) {
    // The match is exact, so count must be the total since the port was last opened, which is when
    // the counter returns to 0.
    return qvtest::WaitUntil([&] { return Text(IDC_EDIT_RXCOUNT) == FormatDecimal(count); });
  }
  // The same button opens and closes, so this must be called with the port closed. The assertion
  // catches a click that closed the port or failed to open it.
  void Open() {
    Click(IDC_BTN_OPEN);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }

  // Declared before dlg and therefore destroyed after it, so the terminals outlast the window that
  // has them open.
  qvtest::PseudoTerminal device, second;
  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
};

TEST_F(MainWindowTest, FirstStartShowsTheDefaults) {
  CreateWindow();
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(qvtest::ToUtf8(dlg->GetWindowText()),
            "Quilvane （岚雀串口）v0.6, 更完美的串口助手工具");
  EXPECT_EQ(Selection(IDC_COMBO_PORT), 0);
  EXPECT_EQ(Widget<QComboBox>(IDC_COMBO_BAUD)->currentText(), QStringLiteral("9600"));
  EXPECT_EQ(Widget<QComboBox>(IDC_COMBO_DATABITS)->currentText(), QStringLiteral("8"));
  EXPECT_EQ(Widget<QComboBox>(IDC_COMBO_STOPBITS)->currentText(), QStringLiteral("1"));
  EXPECT_EQ(Widget<QComboBox>(IDC_COMBO_PARITY)->currentText(), QStringLiteral("NO"));
  EXPECT_FALSE(Widget<QCheckBox>(IDC_CHECK_HEXDISP)->isChecked());
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), u"0");
  EXPECT_EQ(Text(IDC_EDIT_TXCOUNT), u"0");
  EXPECT_EQ(Text(IDC_BTN_OPEN), u"打开串口");
  EXPECT_EQ(dlg->m_tabPages.GetItemCount(), 4);
  EXPECT_EQ(dlg->m_tabPages.GetCurSel(), 0);
  EXPECT_TRUE(dlg->m_pageSingle.IsWindowVisible());
  EXPECT_FALSE(dlg->m_pageMulti.IsWindowVisible());
  EXPECT_FALSE(dlg->m_pageHelp.IsWindowVisible());
  EXPECT_EQ(dlg->m_nClockTimerId, static_cast<int>(IDT_CLOCK));
  EXPECT_TRUE(dlg->IsTimerRunning(IDT_CLOCK));
  EXPECT_EQ(g_bPagesReady, 1);
  // The opening rectangle is the client area's (the window manager owns the frame).
  CRect client;
  dlg->GetClientRect(&client);
  EXPECT_EQ(dlg->m_rcInitial, client);
  // The system menu offers the About item.
  const auto& items = dlg->GetSystemMenu(FALSE)->Items();
  // Needed because back() on an empty list is undefined.
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().id, IDM_ABOUTBOX);
  EXPECT_EQ(qvtest::ToUtf8(items.back().text), "关于 Quilvane(&A)...");
}

TEST_F(MainWindowTest, PageRectangleLeavesTheStripItsRoom) {
  CreateWindow();
  CRect client;
  dlg->m_tabPages.GetClientRect(&client);
  const QRect page = dlg->m_pageSingle.GetWidget()->geometry();
  // The page begins at (1, 25) and is 4 narrower and 28 lower than the client area. A client of
  // 404 by 228 gives a page of 400 by 200, which leaves 3 pixels free at the right and 3 below.
  EXPECT_EQ(page, QRect(1, 25, client.Width() - 4, client.Height() - 28));
  auto* tab = static_cast<detail::TabControlWidget*>(dlg->m_tabPages.GetWidget());
  // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first row below
  // the strip. Strip and page may touch but not overlap.
  EXPECT_LE(tab->Strip()->geometry().bottom() + 1, page.top());
}

TEST_F(MainWindowTest, HintListsTheMappedPorts) {
  CreateWindow();
  // Each name is followed by a semicolon and a space, the last one too, hence the trailing space.
  EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "当前系统中有2个串口:   COM1; COM2; ");
  const QString tip = Widget<QComboBox>(IDC_COMBO_PORT)->toolTip();
  EXPECT_TRUE(tip.contains(QString::fromStdString("COM1  " + device.SlavePath())))
      << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromStdString("COM2  " + second.SlavePath())));
}

TEST_F(MainWindowTest, TabSwitchShowsThatPageOnly) {
  CreateWindow();
  auto* strip = static_cast<detail::TabControlWidget*>(dlg->m_tabPages.GetWidget())->Strip();
  // tabRect is in the strip's own coordinates, so the click goes to the strip and not to the tab
  // control around it.
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
  EXPECT_EQ(dlg->m_nCurTab, 2);
  EXPECT_TRUE(dlg->m_pageDgus.IsWindowVisible());
  EXPECT_FALSE(dlg->m_pageSingle.IsWindowVisible());
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(3).center());
  EXPECT_EQ(dlg->m_nCurTab, 3);
  EXPECT_TRUE(dlg->m_pageHelp.IsWindowVisible());
  EXPECT_FALSE(dlg->m_pageDgus.IsWindowVisible());
}

TEST_F(MainWindowTest, OpenAndCloseChangeWhatTheyShould) {
  CreateWindow();
  // Marks the display and both counters so the effect of opening shows: the text must stay, while
  // 12 and 34 must both become 0.
  dlg->GetDlgItem(IDC_EDIT_RECV)->SetWindowText(u"earlier text");
  dlg->m_editRxCount.SetWindowText(u"12");
  dlg->m_editTxCount.SetWindowText(u"34");
  Select(IDC_COMBO_BAUD, 9);      // 115200
  Select(IDC_COMBO_DATABITS, 1);  // 7
  Select(IDC_COMBO_STOPBITS, 2);  // "2"
  Select(IDC_COMBO_PARITY, 2);    // EVEN
  Open();
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(Text(IDC_BTN_OPEN), u"关闭串口");
  EXPECT_EQ(Text(IDC_EDIT_HINT), u"成功打开了串口");
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), u"0");
  EXPECT_EQ(Text(IDC_EDIT_TXCOUNT), u"0");
  EXPECT_EQ(Received(), u"earlier text");
  for (int id :
       {IDC_COMBO_PORT, IDC_COMBO_BAUD, IDC_COMBO_DATABITS, IDC_COMBO_STOPBITS, IDC_COMBO_PARITY}) {
    EXPECT_FALSE(Widget<QComboBox>(id)->isEnabled()) << id;
  }
  // A pseudo-terminal keeps only the rate and the stop bits (Linux holds its
  // line at 8 bits without parity); the rest is checked as the window asked.
  const qvtest::LineReadback line = qvtest::ReadLineSettings(device.Master());
  ASSERT_TRUE(line.ok);
  EXPECT_EQ(line.baudRate, 115200u);
  EXPECT_EQ(line.stopBits, 2);
  // Port numbers are one more than the combo row: row 0 is COM1.
  EXPECT_EQ(dlg->m_nPortNumber, 1);
  EXPECT_EQ(dlg->m_nDataBits, 7);
  EXPECT_EQ(dlg->m_chParity, 'E');
  // This member holds the combo row, not a number of stop bits.
  EXPECT_EQ(dlg->m_nStopBitsIndex, 2);

  Click(IDC_BTN_OPEN);
  EXPECT_EQ(dlg->m_bPortOpen, 0);
  EXPECT_EQ(Text(IDC_BTN_OPEN), u"打开串口");
  EXPECT_EQ(Text(IDC_EDIT_HINT), u"串口已经关闭");
  for (int id :
       {IDC_COMBO_PORT, IDC_COMBO_BAUD, IDC_COMBO_DATABITS, IDC_COMBO_STOPBITS, IDC_COMBO_PARITY}) {
    EXPECT_TRUE(Widget<QComboBox>(id)->isEnabled()) << id;
  }
  EXPECT_EQ(Received(), u"earlier text");
  EXPECT_TRUE(boxes.Texts().empty());
}

// Data-bits rows count down from 8, so row 3 means 5 bits. Stop-bits rows 1 and 2 both reach the
// device as 2, which is why the stored row is compared as well as the line setting.
TEST_F(MainWindowTest, SettingRowsBecomeTheOpenRequest) {
  CreateWindow();
  struct Case {
    int dataIndex, stopIndex, parityIndex;
    int dataBits;
    char parity;
    int deviceStopBits;
  } const cases[] = {{3, 1, 1, 5, 'O', 2}, {2, 0, 3, 6, 'M', 1}, {0, 2, 4, 8, 'S', 2}};
  for (const Case& c : cases) {
    Select(IDC_COMBO_DATABITS, c.dataIndex);
    Select(IDC_COMBO_STOPBITS, c.stopIndex);
    Select(IDC_COMBO_PARITY, c.parityIndex);
    Open();
    EXPECT_EQ(dlg->m_nDataBits, c.dataBits);
    EXPECT_EQ(dlg->m_chParity, c.parity);
    EXPECT_EQ(dlg->m_nStopBitsIndex, c.stopIndex);
    EXPECT_EQ(qvtest::ReadLineSettings(device.Master()).stopBits, c.deviceStopBits)
        << "stop-bits row " << c.stopIndex;
    // The port has to be closed before the next case: the combos are disabled while it is open,
    // and another click on the button would close it instead of opening it.
    Click(IDC_BTN_OPEN);
  }
}

// The rows are not in numeric order: row 9 is 115200 but row 10 is 12800. Linux has no predefined
// speed constant for 12800, 43000 or 1382400, so these cases show that the rate arrives as a plain
// number.
TEST_F(MainWindowTest, BaudItemsReachTheDeviceAsTheirRates) {
  CreateWindow();
  struct Case {
    int index;
    unsigned rate;
  } const cases[] = {{10, 12800}, {7, 43000}, {15, 1382400}, {3, 9600}};
  for (const Case& c : cases) {
    Select(IDC_COMBO_BAUD, c.index);
    Open();
    EXPECT_EQ(qvtest::ReadLineSettings(device.Master()).baudRate, c.rate) << c.index;
    Click(IDC_BTN_OPEN);
  }
}

TEST_F(MainWindowTest, ComboWithoutSelectionOpensWithItsFirstRow) {
  CreateWindow();
  // Row 99 does not exist, so the combo ends up with no selection, index -1.
  Select(IDC_COMBO_BAUD, 99);
  ASSERT_EQ(Selection(IDC_COMBO_BAUD), -1);
  Open();
  // With no selection the open request takes row 0, which is 1200, and not the 9600 selected at
  // start-up.
  EXPECT_EQ(dlg->m_nBaudRate, 1200);
  EXPECT_EQ(qvtest::ReadLineSettings(device.Master()).baudRate, 1200u);
}

TEST_F(MainWindowTest, ClosingWhilePausedResumesFirst) {
  CreateWindow();
  Open();
  Click(IDC_BTN_PAUSE);
  EXPECT_EQ(Text(IDC_BTN_PAUSE), u"继续显示");
  EXPECT_EQ(Text(IDC_EDIT_HINT), u"串口线程已暂停");
  // Closing has to undo the pause, and its own message must be the last one written to the hint
  // line, not the one for resuming.
  Click(IDC_BTN_OPEN);
  EXPECT_EQ(dlg->m_bPaused, 0);
  EXPECT_EQ(Text(IDC_BTN_PAUSE), u"暂停显示");
  EXPECT_EQ(Text(IDC_EDIT_HINT), u"串口已经关闭");
  // The reopened port's threads run.
  Open();
  device.Write("ok");
  EXPECT_TRUE(WaitForCount(2));
  EXPECT_EQ(Received(), u"ok");
}

TEST_F(MainWindowTest, PauseHoldsTheDisplayUntilResumed) {
  CreateWindow();
  Open();
  Click(IDC_BTN_PAUSE);
  device.Write("held");
  // Nothing signals that data was held back, so the test waits a fixed time in which a pause that
  // did not work would show the bytes.
  QTest::qWait(200);
  EXPECT_EQ(Received(), u"");
  Click(IDC_BTN_PAUSE);
  EXPECT_EQ(Text(IDC_BTN_PAUSE), u"暂停显示");
  EXPECT_EQ(Text(IDC_EDIT_HINT), u"串口线程已重启");
  // The four bytes written during the pause are not lost: they are counted and shown after
  // resuming.
  EXPECT_TRUE(WaitForCount(4));
  EXPECT_EQ(Received(), u"held");
}

TEST_F(MainWindowTest, PauseWithThePortClosedDoesNothing) {
  CreateWindow();
  const CString hint = Text(IDC_EDIT_HINT);
  Click(IDC_BTN_PAUSE);
  EXPECT_EQ(Text(IDC_BTN_PAUSE), u"暂停显示");
  EXPECT_EQ(Text(IDC_EDIT_HINT), hint);
  EXPECT_EQ(dlg->m_bPaused, 0);
}

// The clock timer starts with the window and keeps running through the first opening. Closing the
// port stops it and sets its id to 0, and opening the port again leaves it stopped.
TEST_F(MainWindowTest, ReopeningDoesNotRestartTheClock) {
  CreateWindow();
  Open();
  EXPECT_TRUE(dlg->IsTimerRunning(IDT_CLOCK));
  Click(IDC_BTN_OPEN);
  EXPECT_EQ(dlg->m_nClockTimerId, 0);
  EXPECT_FALSE(dlg->IsTimerRunning(IDT_CLOCK));
  Open();
  EXPECT_EQ(dlg->m_nClockTimerId, 0);
  EXPECT_FALSE(dlg->IsTimerRunning(IDT_CLOCK));
}

TEST_F(MainWindowTest, ClockTimerFillsTheClockFields) {
  CreateWindow();
  // Zeroed so that a plausible year can come only from the timer handler, which is called directly
  // instead of waiting for a tick.
  dlg->m_nYear = 0;
  dlg->SendMessage(WM_TIMER, IDT_CLOCK);
  EXPECT_GE(dlg->m_nYear, 2024);
  EXPECT_GE(dlg->m_nMonth, 1);
  // The limit of 60 leaves room for a leap second.
  EXPECT_LE(dlg->m_nSecond, 60);
}

TEST_F(MainWindowTest, ClosingTheLogCheckBoxAtClose) {
  const std::string logPath = testing::TempDir() + "qv_close_clears_log.txt";
  CreateWindow();
  // The log file name is set before the box is ticked, so logging goes to a file in the test's
  // temporary folder.
  dlg->m_strLogFileName = QString::fromStdString(logPath).toStdU16String();
  Open();
  Click(IDC_CHECK_LOG);
  ASSERT_TRUE(Widget<QCheckBox>(IDC_CHECK_LOG)->isChecked());
  ASSERT_EQ(dlg->m_bLogging, 1);
  Click(IDC_BTN_OPEN);
  EXPECT_FALSE(Widget<QCheckBox>(IDC_CHECK_LOG)->isChecked());
  EXPECT_EQ(dlg->m_bLogging, 0);
  EXPECT_TRUE(boxes.Texts().empty());
  std::remove(logPath.c_str());
}

// The display cases, with the port open and text display on unless said.
class ReceiveDisplayTest : public MainWindowTest {
 protected:
  // The base SetUp must come first, because it installs the port map that CreateWindow and Open
  // depend on.
  void SetUp() override {
    MainWindowTest::SetUp();
    CreateWindow();
    Open();
  }
  // countAfter is the running total since the port was opened, not the length of this block: two
  // calls of one byte each pass 1 and then 2. Tests read the display straight after, so they rely
  // on the text being there once the counter shows the total.
  void Send(const std::vector<unsigned char>& bytes, long countAfter) {
    device.Write(bytes);
    ASSERT_TRUE(WaitForCount(countAfter))
        << "counter shows " << qvtest::ToUtf8(Text(IDC_EDIT_RXCOUNT));
  }
};

TEST_F(ReceiveDisplayTest, HexDisplayShowsTwoDigitsAndASpace) {
  Click(IDC_CHECK_HEXDISP);
  Send({0x00, 0x7F, 0x80, 0xFF, 0x0A}, 5);
  // Every byte takes three characters, the last one included. In this mode 0x0A appears as digits
  // and does not break the line.
  EXPECT_EQ(Received(), u"00 7F 80 FF 0A ");
}

// 0xC4 0xE3 is one character in GBK. The first byte is counted at once but held back from the
// display until its partner arrives.
TEST_F(ReceiveDisplayTest, PairAcrossBatchesShowsOneCharacter) {
  Send({0xC4}, 1);
  EXPECT_EQ(Received(), u"");
  Send({0xE3}, 2);
  EXPECT_EQ(Received(), u"你");
}

TEST_F(ReceiveDisplayTest, SingleByteBetweenAPairShowsFirst) {
  Send({0xC4, 0x41, 0xE3}, 3);
  // 0x41 is shown at once while 0xC4 waits, so the display order differs from the order of
  // arrival.
  EXPECT_EQ(Received(), u"A你");
}

TEST_F(ReceiveDisplayTest, NulIsCountedButShowsNothing) {
  Send({'a', 0x00, 'b'}, 3);
  EXPECT_EQ(Received(), u"ab");
}

TEST_F(ReceiveDisplayTest, LineFeedBreaksTheLineAndCarriageReturnShowsNothing) {
  Send({'a', '\r', '\n', 'b', '\r', 'c', '\n'}, 7);
  // A line feed alone produces the CR LF pair, and a carriage return adds nothing even when no
  // line feed follows it.
  EXPECT_EQ(Received(), u"a\r\nbc\r\n");
}

TEST_F(ReceiveDisplayTest, TwoHundredLinesStayAndTheNextOneEmptiesTheArea) {
  Send(std::vector<unsigned char>(199, '\n'), 199);
  // The empty line after the last break counts too, so 199 line feeds make 200 lines. One more
  // would make 201, and the whole area is emptied, the new break included.
  EXPECT_EQ(static_cast<CEdit*>(dlg->GetDlgItem(IDC_EDIT_RECV))->GetLineCount(), 200);
  Send({'\n'}, 200);
  EXPECT_EQ(Received(), u"");
}

TEST_F(ReceiveDisplayTest, WrappedLinesCountTowardsTheLimit) {
  constexpr int kBytes = 40000;  // one line far longer than 200 rows of the area
  Send(std::vector<unsigned char>(kBytes, 'x'), kBytes);
  EXPECT_LE(static_cast<CEdit*>(dlg->GetDlgItem(IDC_EDIT_RECV))->GetLineCount(), 200);
  // The data holds no line feed, so wrapping alone can reach the limit. Some text must have been
  // dropped although all 40000 bytes were counted.
  EXPECT_LT(Received().size(), static_cast<size_t>(kBytes));
}

TEST_F(ReceiveDisplayTest, HexWhileAByteIsHeldKeepsItForTheNextHighByte) {
  Send({0xC4}, 1);
  Click(IDC_CHECK_HEXDISP);
  Send({0x41, 0xB0}, 3);
  // Hex display shows 0xB0 without pairing it and leaves the held 0xC4 alone, so 0xE3 later
  // completes 0xC4 and not 0xB0.
  EXPECT_EQ(Received(), u"41 B0 ");
  Click(IDC_CHECK_HEXDISP);
  Send({0xE3}, 4);
  EXPECT_EQ(Received(), u"41 B0 你");
}

TEST_F(ReceiveDisplayTest, ClearWhileDataArrivesKeepsCounting) {
  Send({'a', 'b', 'c'}, 3);
  Click(IDC_BTN_CLEAR);
  EXPECT_EQ(Received(), u"");
  // Clearing empties the display but not the counter, so the next two bytes bring it to 5.
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), u"3");
  Send({'d', 'e'}, 5);
  EXPECT_EQ(Received(), u"de");
}

TEST_F(ReceiveDisplayTest, HeldHighByteSurvivesCloseAndReopen) {
  Send({0xC4}, 1);
  Click(IDC_BTN_OPEN);
  Open();
  // Reopening set the counter back to 0, so the expected total is 1 although two bytes were sent
  // in all.
  Send({0xE3}, 1);
  EXPECT_EQ(Received(), u"你");
}

TEST_F(ReceiveDisplayTest, DestroyingTheWindowWhileDataFlowsClosesCleanly) {
  // The device keeps writing while the window goes away.
  std::atomic<bool> stop = false;
  std::thread flood([&] {
    const std::string block(1024, 'z');
    while (!stop) {
      // The 10 ms timeout keeps the loop checking stop even when the terminal's buffer is full and
      // nothing more can be written.
      pollfd ready{device.Master(), POLLOUT, 0};
      if (poll(&ready, 1, 10) == 1) (void)!write(device.Master(), block.data(), block.size());
    }
  });
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount > 0; }));
  // With the window thread away from its event loop, the reader is left
  // waiting for its next hand-off to be taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  // A close that waits for the reader forever would hang here: give it 10 s.
  std::mutex m;
  std::condition_variable done;
  bool destroyed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    // The predicate covers a notification sent before this wait begins, and it ignores spurious
    // wake-ups.
    if (!done.wait_for(lock, std::chrono::seconds(10), [&] { return destroyed; })) {
      std::fprintf(stderr, "destroying the window did not end within 10 s\n");
      // The hung thread cannot be unwound, so the process ends at once without running destructors
      // or joining threads.
      std::_Exit(1);
    }
  });
  dlg->DestroyWindow();
  {
    std::lock_guard lock(m);
    destroyed = true;
  }
  done.notify_one();
  watchdog.join();
  // Set after the window is gone, so the device was still writing during the whole of
  // DestroyWindow.
  stop = true;
  flood.join();
  EXPECT_EQ(dlg->GetWidget(), nullptr);
  // An empty pointer makes TearDown skip its window part, so the main window is unregistered here.
  dlg.reset();
  AfxSetMainWnd(nullptr);
}

class NoPortsTest : public MainWindowTest {
 protected:
  std::string PortMap() override { return ""; }
};

TEST_F(NoPortsTest, NoBoxAndTheHintSaysThereIsNoPort) {
  CreateWindow();
  // The streamed message is evaluated only when the check fails, that is, when there is a first
  // text to read.
  EXPECT_TRUE(boxes.Texts().empty()) << qvtest::ToUtf8(boxes.Texts().front());
  EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "当前系统中没有串口");
  EXPECT_EQ(Widget<QComboBox>(IDC_COMBO_PORT)->toolTip(), "");
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), u"0");
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_TRUE(dlg->IsTimerRunning(IDT_CLOCK));
}

// The machine whose tty folder cannot be read at all: the one case left for
// the box.
class UnreadablePortListTest : public NoPortsTest {
 protected:
  void SetUp() override {
    NoPortsTest::SetUp();
    // Replaced after the base SetUp and before the test creates the window.
    CQuilvaneDlg::s_pfnPortListReadable = [] { return false; };
  }
  void TearDown() override {
    NoPortsTest::TearDown();
    // The hook is static and would otherwise stay replaced for the tests that follow.
    CQuilvaneDlg::s_pfnPortListReadable = &SerialPortListReadable;
  }
};

TEST_F(UnreadablePortListTest, OneMessageBoxThenAWorkingWindow) {
  CreateWindow();
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), "错误：无法打开有关的hKEY");
  // The hint stays empty here, unlike on a machine whose port list can be read but has no ports.
  EXPECT_EQ(Text(IDC_EDIT_HINT), u"");
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), u"0");
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_TRUE(dlg->IsTimerRunning(IDT_CLOCK)) << "initialisation went on after the box";
  // The window goes on working.
  auto* strip = static_cast<detail::TabControlWidget*>(dlg->m_tabPages.GetWidget())->Strip();
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(1).center());
  EXPECT_TRUE(dlg->m_pageMulti.IsWindowVisible());
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

// Without a readable tty folder (a chroot or container without /sys) the
// ports mapped by name are listed all the same, without a box.
TEST_F(MainWindowTest, MappedPortsNeedNoReadableTtyFolder) {
  CQuilvaneDlg::s_pfnPortListReadable = [] { return false; };
  CreateWindow();
  // The base TearDown does not restore this hook. A failed assertion in CreateWindow returns from
  // that helper alone, so this line still runs.
  CQuilvaneDlg::s_pfnPortListReadable = &SerialPortListReadable;
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "当前系统中有2个串口:   COM1; COM2; ");
}

class MissingDeviceTest : public MainWindowTest {
 protected:
  std::string PortMap() override { return "COM1=/dev/quilvane-no-such-device"; }
};

TEST_F(MissingDeviceTest, FailedOpenChangesNothingElse) {
  CreateWindow();
  const CString hint = Text(IDC_EDIT_HINT);
  testing::internal::CaptureStderr();
  // Uses Click because Open asserts that the port did open. The capture has to begin before it, as
  // the line is written during the click.
  Click(IDC_BTN_OPEN);
  // The user sees the one message box, which says why and what it means;
  // standard error keeps its line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot open serial device /dev/quilvane-no-such-device (COM1): open: No such file or "
            "directory\n");
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]),
            "打开串口失败\n/dev/quilvane-no-such-device: open: No such file or directory\n"
            "设备已不存在（已拔出？）");
  EXPECT_EQ(dlg->m_bPortOpen, 0);
  EXPECT_EQ(Text(IDC_BTN_OPEN), u"打开串口");
  EXPECT_EQ(Text(IDC_EDIT_HINT), hint);
  EXPECT_TRUE(Widget<QComboBox>(IDC_COMBO_PORT)->isEnabled());
  // A failed open leaves the clock running, whereas closing an open port stops it.
  EXPECT_TRUE(dlg->IsTimerRunning(IDT_CLOCK));
}

class HighComNumbersTest : public MainWindowTest {
 protected:
  std::string PortMap() override {
    return "COM10=" + device.SlavePath() + ";COM255=" + second.SlavePath();
  }
};

TEST_F(HighComNumbersTest, Com10AndCom255OpenThroughTheMap) {
  CreateWindow();
  EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "当前系统中有2个串口:   COM10; COM255; ");
  struct Case {
    int index;
    qvtest::PseudoTerminal* pty;
  } const cases[] = {{9, &device}, {254, &second}};
  // The row is the port number less one, so rows 9 and 254 are COM10 and COM255. Each opening
  // restarts the counter, so both waits expect 2, while the display keeps its text and ends with
  // both greetings.
  for (const Case& c : cases) {
    Select(IDC_COMBO_PORT, c.index);
    Open();
    EXPECT_EQ(dlg->m_nPortNumber, c.index + 1);
    c.pty->Write("hi");
    EXPECT_TRUE(WaitForCount(2)) << c.index;
    Click(IDC_BTN_OPEN);
  }
  EXPECT_EQ(Received(), u"hihi");
}

}  // namespace
