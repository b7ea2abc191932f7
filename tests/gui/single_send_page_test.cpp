// SPDX-License-Identifier: GPL-3.0-or-later
// The single-send page through real widgets on the real main window, with a
// pseudo-terminal as COM1: what arrives at the device for each way of sending,
// timed send and its stop at the port's close, the hex toggle, the content
// limit and long messages.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/quilvane_dlg.h"
#include "platform/codepage.h"
#include "platform/gui/data_exchange.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "send/hex_text.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;
using namespace res::tab1;

namespace {

constexpr char16_t kHexAdvice[] = u"16进制数字中间用 一个或多个空格分开";
constexpr char16_t kSendNotFinished[] = u"发送缓冲区已满，本次发送未完成";

// `unit` repeated until the text holds `length` UTF-16 units.
std::u16string Repeat(std::u16string_view unit, size_t length) {
  std::u16string text;
  while (text.size() < length) text += unit;
  text.resize(length);
  return text;
}

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class SingleSendPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
  }
  void TearDown() override {
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    qvtest::SetPortMap("");
  }

  CTab1Diag& Page() { return dlg->m_pageSingle; }
  QWidget* PageWidget(int id) { return Page().GetDlgItem(id)->GetWidget(); }
  CString PageText(int id) { return Page().GetDlgItem(id)->GetWindowText(); }
  bool IsChecked(int id) { return qobject_cast<QAbstractButton*>(PageWidget(id))->isChecked(); }
  bool IsEnabled(int id) { return PageWidget(id)->isEnabled(); }
  CString Hint() { return dlg->m_editHint.GetWindowText(); }
  CString TxCount() { return dlg->m_editTxCount.GetWindowText(); }

  void ClickPage(int id) { QTest::mouseClick(PageWidget(id), Qt::LeftButton); }
  void Send() { ClickPage(IDC_BTN_SEND); }
  void ClickOpenButton() {
    QTest::mouseClick(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
  }
  void OpenPort() {
    ClickOpenButton();
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }

  // Replaces an edit's text as a user does: select all, then type over it.
  void TypeInto(int id, const QString& text) {
    QWidget* edit = PageWidget(id);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Delete);
    } else {
      QTest::keyClicks(edit, text);
    }
  }
  // Replaces the message with text of any script, pasted from the clipboard.
  void PasteMessage(const std::u16string& text) {
    QWidget* edit = PageWidget(IDC_EDIT_SENDTEXT);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  }
  void SetPrefix(const QString& tmpl) {
    TypeInto(IDC_EDIT_INSERT, tmpl);
    if (!IsChecked(IDC_CHECK_INSERT)) ClickPage(IDC_CHECK_INSERT);
  }

  // The bytes at the device side, read until `count` arrived or `timeoutMs`
  // passed; the window's event loop runs meanwhile, so timer ticks happen.
  std::string Arrived(size_t count, int timeoutMs = 5000) {
    std::string got;
    qvtest::WaitUntil(
        [&] {
          pollfd fd{device.Master(), POLLIN, 0};
          while (got.size() < count && poll(&fd, 1, 0) > 0) {
            char buf[4096];
            const ssize_t n = read(device.Master(), buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
          }
          return got.size() >= count;
        },
        timeoutMs);
    return got;
  }
  // Whatever arrives within `ms`.
  std::string Drain(int ms = 300) { return Arrived(SIZE_MAX, ms); }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
};

TEST_F(SingleSendPageTest, SendWithThePortClosedSendsNothingAndKeepsTheNumberAtOne) {
  // Text mode, then hex mode: each shows the message and counts nothing.
  TypeInto(IDC_EDIT_SENDTEXT, "hello");
  Send();
  TypeInto(IDC_EDIT_SENDTEXT, "");
  ClickPage(IDC_CHECK_HEXSEND);
  TypeInto(IDC_EDIT_SENDTEXT, "AA");
  Send();
  ClickPage(IDC_CHECK_HEXSEND);
  ASSERT_EQ(boxes.Texts().size(), 2u);
  for (const CString& text : boxes.Texts()) EXPECT_EQ(text, u"请先打开串口，然后才能发送");
  EXPECT_EQ(Page().m_nSentTotal, 0);
  EXPECT_EQ(TxCount(), u"0");

  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "hello");
  SetPrefix("%C:");
  Send();
  EXPECT_EQ(Arrived(7), "1:hello");
  EXPECT_EQ(boxes.Texts().size(), 2u);
}

TEST_F(SingleSendPageTest, HexModeSendsThePairsAndLeavesTheHint) {
  OpenPort();
  ClickPage(IDC_CHECK_HEXSEND);  // an empty message: only the advice
  EXPECT_EQ(Hint(), kHexAdvice);
  TypeInto(IDC_EDIT_SENDTEXT, "AA BB");
  EXPECT_EQ(Hint(), u"待发送字符个数: 2");
  Send();
  EXPECT_EQ(Arrived(2), Bytes({0xAA, 0xBB}));
  EXPECT_EQ(TxCount(), u"2");
  EXPECT_EQ(Hint(), u"待发送字符个数: 2");
  Send();
  EXPECT_EQ(Arrived(2), Bytes({0xAA, 0xBB}));
  EXPECT_EQ(TxCount(), u"4");
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(SingleSendPageTest, PrefixNumbersEachSendAndTheHintShowsWhatWent) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "hello");
  SetPrefix("%C:");
  Send();
  EXPECT_EQ(Arrived(7), "1:hello");
  EXPECT_EQ(Hint(), u"1:hello");
  Send();
  EXPECT_EQ(Arrived(7), "2:hello");
  EXPECT_EQ(Hint(), u"2:hello");
  EXPECT_EQ(TxCount(), u"14");
}

TEST_F(SingleSendPageTest, PrefixTakesTheClockFieldsAsTheyStand) {
  OpenPort();
  dlg->KillTimer(res::IDT_CLOCK);  // no tick may change the fields meanwhile
  dlg->m_nYear = 2017;
  dlg->m_nMonth = 3;
  dlg->m_nDay = 5;
  dlg->m_nHour = 9;
  dlg->m_nMinute = 4;
  dlg->m_nSecond = 7;
  TypeInto(IDC_EDIT_SENDTEXT, "go");
  SetPrefix("[%Y-%M-%D %h:%m:%s] %C%% ");
  Send();
  const std::string expected = "[2017-03-05 09:04:07] 1% go";
  EXPECT_EQ(Arrived(expected.size()), expected);
}

// Templates whose expansion fills their buffer to the last byte: every pair
// expands to its widest (the year's four digits, or a six-digit number).
TEST_F(SingleSendPageTest, LongPrefixArrivesWhole) {
  OpenPort();
  dlg->KillTimer(res::IDT_CLOCK);
  dlg->m_nYear = 2017;
  TypeInto(IDC_EDIT_SENDTEXT, "m");
  struct Case {
    const char* name;
    const char* pair;
    int sendSeqBefore;
    const char* expansion;
  } const cases[] = {{"years", "%Y", 0, "2017"}, {"six-digit numbers", "%C", 99999, "100000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString tmpl;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
      tmpl += c.pair;
      expected += c.expansion;
    }
    tmpl += "!";
    expected += "!m";
    Page().m_nSendSeq = c.sendSeqBefore;
    SetPrefix(tmpl);
    Send();
    EXPECT_EQ(Arrived(expected.size()), expected);
  }
}

TEST_F(SingleSendPageTest, PrefixOffStillAdvancesTheNumber) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "a");
  Send();
  Send();
  SetPrefix("%C:");
  Send();
  EXPECT_EQ(Arrived(5), "aa3:a");
}

TEST_F(SingleSendPageTest, HexModeIgnoresThePrefixAndKeepsTheNumber) {
  OpenPort();
  SetPrefix("%C:");
  ClickPage(IDC_CHECK_HEXSEND);
  TypeInto(IDC_EDIT_SENDTEXT, "41 42");
  Send();
  EXPECT_EQ(Arrived(2), "AB");
  ClickPage(IDC_CHECK_HEXSEND);  // off: the text stays as typed
  Send();
  EXPECT_EQ(Arrived(7), "1:41 42");
}

TEST_F(SingleSendPageTest, EmptyMessageQueuesNothingButAdvancesTheNumber) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "ab");
  Send();
  TypeInto(IDC_EDIT_SENDTEXT, "");
  EXPECT_EQ(Hint(), u"待发送字符个数: 0");
  Send();
  EXPECT_EQ(Hint(), u"");
  EXPECT_EQ(TxCount(), u"2");
  TypeInto(IDC_EDIT_SENDTEXT, "z");
  SetPrefix("%C:");
  Send();
  EXPECT_EQ(Arrived(5), "ab3:z");
}

TEST_F(SingleSendPageTest, TimedSendIsRefusedWithoutPortOrPeriod) {
  struct Case {
    const char* name;
    bool portOpen;
    const char* period;
    std::u16string_view message;
  } const cases[] = {
      {"port closed", false, "50", u"请首先打开串口"},
      {"period 0", true, "0", u"请设置周期发送时间"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((dlg->m_bPortOpen == 1) != c.portOpen) ClickOpenButton();
    boxes.Clear();
    TypeInto(IDC_EDIT_PERIOD, c.period);
    ClickPage(IDC_CHECK_AUTOSEND);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], c.message);
    EXPECT_FALSE(IsChecked(IDC_CHECK_AUTOSEND));
    EXPECT_EQ(dlg->m_nAutoSendTimerId, 0);
    EXPECT_FALSE(dlg->IsTimerRunning(res::IDT_AUTOSEND));
    EXPECT_TRUE(IsEnabled(IDC_BTN_SEND));
    EXPECT_TRUE(IsEnabled(IDC_EDIT_PERIOD));
    EXPECT_EQ(Drain(), "");
  }
}

TEST_F(SingleSendPageTest, TimedSendTicksUntilTheBoxIsCleared) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "T");
  TypeInto(IDC_EDIT_PERIOD, "50");
  ClickPage(IDC_CHECK_AUTOSEND);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(dlg->m_nAutoSendTimerId, static_cast<int>(res::IDT_AUTOSEND));
  EXPECT_FALSE(IsEnabled(IDC_BTN_SEND));
  EXPECT_FALSE(IsEnabled(IDC_EDIT_PERIOD));
  EXPECT_EQ(Arrived(3), "TTT");

  ClickPage(IDC_CHECK_AUTOSEND);
  EXPECT_EQ(dlg->m_nAutoSendTimerId, 0);
  EXPECT_FALSE(dlg->IsTimerRunning(res::IDT_AUTOSEND));
  EXPECT_TRUE(IsEnabled(IDC_BTN_SEND));
  EXPECT_TRUE(IsEnabled(IDC_EDIT_PERIOD));
  const std::string late = Drain();  // what ticks before the click queued
  EXPECT_EQ(late, std::string(late.size(), 'T'));
  EXPECT_EQ(Drain(), "");
  TypeInto(IDC_EDIT_SENDTEXT, "!");
  Send();
  EXPECT_EQ(Arrived(1), "!");
}

TEST_F(SingleSendPageTest, ClosingThePortStopsTimedSendAndClearsItsBox) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "T");
  TypeInto(IDC_EDIT_PERIOD, "50");
  ClickPage(IDC_CHECK_AUTOSEND);
  ASSERT_EQ(Arrived(3), "TTT");

  ClickOpenButton();
  ASSERT_EQ(dlg->m_bPortOpen, 0);
  EXPECT_FALSE(IsChecked(IDC_CHECK_AUTOSEND));
  EXPECT_EQ(Page().m_bAutoSend, 0);
  EXPECT_TRUE(IsEnabled(IDC_BTN_SEND));
  EXPECT_TRUE(IsEnabled(IDC_EDIT_PERIOD));
  EXPECT_EQ(dlg->m_nAutoSendTimerId, 0);
  EXPECT_FALSE(dlg->IsTimerRunning(res::IDT_AUTOSEND));
  // A tick after the close would meet the closed port with a message box.
  QTest::qWait(250);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(PageText(IDC_EDIT_PERIOD), u"50");
}

TEST_F(SingleSendPageTest, PeriodThatIsNoNumberGetsTheLayersMessageAtEveryExchange) {
  OpenPort();
  TypeInto(IDC_EDIT_PERIOD, "abc");
  ClickPage(IDC_CHECK_AUTOSEND);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], kParseUIntMessage);
  EXPECT_FALSE(dlg->IsTimerRunning(res::IDT_AUTOSEND));
  EXPECT_TRUE(IsEnabled(IDC_BTN_SEND));
  // Each change of the message exchanges too; the hint still follows it.
  TypeInto(IDC_EDIT_SENDTEXT, "x");
  EXPECT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(Hint(), u"待发送字符个数: 1");
  // The send goes on with the message, which comes before the period.
  Send();
  EXPECT_EQ(boxes.Texts().size(), 3u);
  EXPECT_EQ(Arrived(1), "x");
}

TEST_F(SingleSendPageTest, HexToggleTurnsTextIntoPairsOneWayOnly) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "AB");
  ClickPage(IDC_CHECK_HEXSEND);
  EXPECT_EQ(PageText(IDC_EDIT_SENDTEXT), u"41 42 ");
  EXPECT_EQ(Hint(), kHexAdvice);  // the write-back raised no change handling
  ClickPage(IDC_CHECK_HEXSEND);
  EXPECT_EQ(PageText(IDC_EDIT_SENDTEXT), u"41 42 ");
  EXPECT_EQ(Hint(), kHexAdvice);
  Send();
  EXPECT_EQ(Arrived(6), "41 42 ");
}

TEST_F(SingleSendPageTest, MultiLineMessageKeepsItsCrLf) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "line1");
  QTest::keyClick(PageWidget(IDC_EDIT_SENDTEXT), Qt::Key_Return);
  QTest::keyClicks(PageWidget(IDC_EDIT_SENDTEXT), "line2");
  EXPECT_EQ(Hint(), u"待发送字符个数: 12");
  Send();
  EXPECT_EQ(Arrived(12), "line1\r\nline2");
}

TEST_F(SingleSendPageTest, CounterStartsFromZeroAfterReopening) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "abc");
  Send();
  EXPECT_EQ(TxCount(), u"3");
  EXPECT_EQ(Arrived(3), "abc");  // before the close, which drops what is still queued
  ClickOpenButton();
  OpenPort();
  EXPECT_EQ(TxCount(), u"0");
  EXPECT_EQ(Page().m_nSentTotal, 0);
  Send();
  EXPECT_EQ(TxCount(), u"3");
  EXPECT_EQ(Arrived(3), "abc");
}

TEST_F(SingleSendPageTest, ContentLimitIs8092Units) {
  struct Case {
    const char* name;
    size_t length;
    bool kept;
  } const cases[] = {{"8092 stays", 8092, true}, {"8093 is emptied", 8093, false}};
  OpenPort();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeInto(IDC_EDIT_SENDTEXT, "");
    boxes.Clear();
    PasteMessage(Repeat(u"x", c.length));
    if (c.kept) {
      EXPECT_TRUE(boxes.Texts().empty());
      EXPECT_EQ(PageText(IDC_EDIT_SENDTEXT).size(), c.length);
      EXPECT_EQ(Hint(), u"待发送字符个数: 8092");
    } else {
      ASSERT_EQ(boxes.Texts().size(), 1u);
      EXPECT_EQ(boxes.Texts()[0], u"发送的内容太长，请不超过8092字节");
      EXPECT_EQ(PageText(IDC_EDIT_SENDTEXT), u"");
      EXPECT_EQ(Hint(), u"待发送字符个数: 0");
    }
    Send();
    const std::string expected = c.kept ? std::string(c.length, 'x') : std::string();
    EXPECT_EQ(Arrived(expected.size()), expected);
    EXPECT_EQ(Drain(), "");
  }
}

// Timed send while the content limit empties the message: the ticks that
// come while the box is open, and those after it, find the edit empty.
TEST_F(SingleSendPageTest, TimedSendNeverSendsAMessageOverTheLimit) {
  OpenPort();
  TypeInto(IDC_EDIT_SENDTEXT, "x");
  TypeInto(IDC_EDIT_PERIOD, "200");
  ClickPage(IDC_CHECK_AUTOSEND);
  const std::string before = Arrived(1);  // one tick or more
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(before, std::string(before.size(), 'x'));

  boxes.KeepOpenFor(1000);  // about five ticks while the box is open
  PasteMessage(Repeat(u"B", 8093));
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], u"发送的内容太长，请不超过8092字节");
  EXPECT_EQ(PageText(IDC_EDIT_SENDTEXT).size(), 0u);
  EXPECT_EQ(Hint(), u"待发送字符个数: 0");

  const std::string sent = Drain(1000);  // and about five after it
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 'x'), static_cast<std::ptrdiff_t>(sent.size()))
      << std::count(sent.begin(), sent.end(), 'B') << " of the message's bytes arrived";
  EXPECT_TRUE(IsChecked(IDC_CHECK_AUTOSEND)) << "timed send goes on";
  EXPECT_EQ(PageText(IDC_EDIT_SENDTEXT).size(), 0u);
  EXPECT_EQ(Hint().find(u'B'), CString::npos);
}

// Switching hex mode on would make a view of three units per byte: one past
// the content limit is refused, and the message stays as typed, in text mode,
// for the next keys and sends.
TEST_F(SingleSendPageTest, HexViewPastTheLimitIsRefusedAndTheTextStays) {
  struct Case {
    const char* name;
    std::u16string_view unit;
    size_t length;
    bool refused;
  } const cases[] = {
      {"2697 bytes, a view of 8091 units", u"A", 2697, false},
      {"2698 bytes, a view of 8094 units", u"A", 2698, true},
      {"3000 letters", u"A", 3000, true},
      {"1400 Chinese characters, 2800 bytes", u"中", 1400, true},
  };
  OpenPort();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (IsChecked(IDC_CHECK_HEXSEND)) ClickPage(IDC_CHECK_HEXSEND);
    std::u16string message = Repeat(c.unit, c.length);
    PasteMessage(message);
    boxes.Clear();
    ClickPage(IDC_CHECK_HEXSEND);
    if (!c.refused) {
      EXPECT_TRUE(boxes.Texts().empty());
      EXPECT_TRUE(IsChecked(IDC_CHECK_HEXSEND));
      EXPECT_EQ(PageText(IDC_EDIT_SENDTEXT).size(), 3 * c.length);
      EXPECT_EQ(Hint(), kHexAdvice);
      Send();
      EXPECT_EQ(Arrived(c.length), EncodeAnsi(message));
      continue;
    }
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], u"发送的内容太长，请不超过8092字节");
    EXPECT_FALSE(IsChecked(IDC_CHECK_HEXSEND));
    EXPECT_EQ(Page().m_bHexSend, 0);
    EXPECT_EQ(PageText(IDC_EDIT_SENDTEXT).size(), message.size());
    EXPECT_TRUE(PageText(IDC_EDIT_SENDTEXT) == message);

    // The next key edits the message as usual.
    QWidget* edit = PageWidget(IDC_EDIT_SENDTEXT);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    message.pop_back();
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(PageText(IDC_EDIT_SENDTEXT) == message);
    Send();
    const std::string bytes = EncodeAnsi(message);
    EXPECT_EQ(Arrived(bytes.size()), bytes);
  }
}

TEST_F(SingleSendPageTest, LongestChineseMessageArrivesWholeWithItsPrefix) {
  OpenPort();
  const std::u16string message = Repeat(u"汉字串口测试", 8092);
  PasteMessage(message);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(Hint(), u"待发送字符个数: 16184");
  SetPrefix("%C:");
  Send();
  const std::string expected = "1:" + EncodeAnsi(message);
  ASSERT_EQ(expected.size(), 16186u);
  EXPECT_EQ(Arrived(expected.size()), expected);
  EXPECT_EQ(TxCount(), u"16186");
  EXPECT_EQ(Hint(), u"1:" + message);
}

TEST_F(SingleSendPageTest, HexViewOfALongMessageIsWholeAndSendsItsBytes) {
  OpenPort();
  const std::u16string message = Repeat(u"数据ab", 1500);  // 2250 bytes in CP936
  PasteMessage(message);
  const std::string bytes = EncodeAnsi(message);
  ClickPage(IDC_CHECK_HEXSEND);
  const CString hexView = PageText(IDC_EDIT_SENDTEXT);
  EXPECT_EQ(hexView.size(), 3 * bytes.size());
  EXPECT_EQ(qvtest::ToUtf8(hexView), send::FormatHexText(bytes));
  Send();
  EXPECT_EQ(Arrived(bytes.size()), bytes);
  EXPECT_EQ(TxCount(), FormatDecimal(static_cast<long long>(bytes.size())));
}

// A device that stops reading: the line and the transmit ring fill. Clicks
// that find no room are refused and say so; the counter then matches what
// the device gets once it reads again, in whole messages.
TEST_F(SingleSendPageTest, SendsToAStalledDeviceAreRefusedAloudAndNotCounted) {
  OpenPort();
  const std::u16string message = Repeat(u"满", 8000);
  const std::string bytes = EncodeAnsi(message);
  ASSERT_EQ(bytes.size(), 16000u);
  PasteMessage(message);
  // 224 000 bytes: more than the line and the ring hold together.
  for (int i = 0; i < 14; ++i) Send();
  EXPECT_EQ(Hint(), kSendNotFinished);

  const std::string arrived = Drain(1000);
  EXPECT_EQ(TxCount(), FormatDecimal(static_cast<long long>(arrived.size())));
  ASSERT_EQ(arrived.size() % bytes.size(), 0u) << "a message went in part";
  EXPECT_LT(arrived.size(), 14 * bytes.size());
  for (size_t at = 0; at < arrived.size(); at += bytes.size()) {
    EXPECT_TRUE(arrived.compare(at, bytes.size(), bytes) == 0) << "message at " << at;
  }
  Send();  // room again
  EXPECT_EQ(Arrived(bytes.size()), bytes);
  EXPECT_EQ(Hint(), message);
}

// Timed send far faster than a device that stops reading: a tick waits for
// the previous one to drain, so nothing is refused, and the counter matches
// what the device gets.
TEST_F(SingleSendPageTest, TimedSendToAStalledDeviceSkipsTicksAndCountsWhatArrives) {
  OpenPort();
  PasteMessage(Repeat(u"T", 4000));
  TypeInto(IDC_EDIT_PERIOD, "1");
  ClickPage(IDC_CHECK_AUTOSEND);
  QTest::qWait(1500);  // the device reads nothing meanwhile
  ClickPage(IDC_CHECK_AUTOSEND);
  ASSERT_EQ(dlg->m_nAutoSendTimerId, 0);
  EXPECT_NE(Hint(), kSendNotFinished);

  const std::string arrived = Drain(1000);
  EXPECT_FALSE(arrived.empty());
  EXPECT_EQ(TxCount(), FormatDecimal(static_cast<long long>(arrived.size())));
  EXPECT_EQ(arrived.size() % 4000, 0u);
  EXPECT_EQ(arrived, std::string(arrived.size(), 'T'));
}

}  // namespace
