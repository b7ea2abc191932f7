// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-send page through real widgets on the real main window, with a
// pseudo-terminal as COM1: rows and pages, the store, the hint, the bytes
// each send puts on the line and the sent counter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"

using namespace platform;
using namespace res::tab2;

namespace {

constexpr int kMultiSendTab = 1;
constexpr char16_t kClosedPortMessage[] = u"请先打开串口，然后才能发送";
constexpr char16_t kSendNotFinished[] = u"发送缓冲区已满，本次发送未完成";

CString Hint(int count) {
  return u"待发送字符个数: " + FormatDecimal(count);
}

class MultiSendPageTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    CreateWindow(device.SlavePath());
    ClickTab(kMultiSendTab);
    ASSERT_TRUE(page().IsWindowVisible());
  }

  CTab2Diag& page() { return dlg->m_pageMulti; }
  template <class W>
  W* Widget(int id) {
    return qobject_cast<W*>(page().GetDlgItem(id)->GetWidget());
  }
  QLineEdit* Edit(int row) { return Widget<QLineEdit>(kRowCmdIds[row]); }
  void Click(int id) { QTest::mouseClick(Widget<QAbstractButton>(id), Qt::LeftButton); }
  // Latin text as keystrokes; other text as an input method commits it.
  void Type(int row, const QString& text) {
    const bool latin =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (latin) {
      QTest::keyClicks(Edit(row), text);
      return;
    }
    Edit(row)->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(Edit(row), &commit);
  }
  void Backspace(int row) { QTest::keyClick(Edit(row), Qt::Key_Backspace); }
  QString RowText(int row) { return Edit(row)->text(); }
  bool HexChecked(int row) { return Widget<QCheckBox>(kRowHexIds[row])->isChecked(); }
  bool CrLfChecked(int row) { return Widget<QCheckBox>(kRowCrLfIds[row])->isChecked(); }
  CString Caption(int row) { return page().GetDlgItem(kRowSendIds[row])->GetWindowText(); }
  CString PageShown() { return page().GetDlgItem(IDC_MULTI_PAGE)->GetWindowText(); }
  CString HintLine() { return dlg->m_editHint.GetWindowText(); }
  CString SentCounter() { return dlg->m_editTxCount.GetWindowText(); }

  void ClickOpenClose() {
    QTest::mouseClick(
        qobject_cast<QAbstractButton*>(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget()),
        Qt::LeftButton);
  }
  void OpenPort() {
    ClickOpenClose();
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }
  // Sends a one-byte marker from row 9: the device's next byte must be it,
  // so nothing else went out before.
  void ExpectNothingSentBefore(char marker) {
    Edit(9)->clear();
    Type(9, QString(QChar(marker)));
    Click(IDC_MULTI_SEND9);
    EXPECT_EQ(device.Read(1), std::string(1, marker));
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
};

TEST_F(MultiSendPageTest, StartsOnPageZeroWithTheTemplateCaptions) {
  EXPECT_EQ(PageShown(), u"0");
  EXPECT_EQ(page().GetDlgItem(IDC_MULTI_PAGECOUNT)->GetWindowText(), u"（共10页）");
  for (int r = 0; r < CTab2Diag::kRowCount; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Caption(r), FormatDecimal(0) + FormatDecimal(r));
    EXPECT_EQ(RowText(r), QString());
    EXPECT_FALSE(HexChecked(r));
    EXPECT_FALSE(CrLfChecked(r));
  }
  EXPECT_EQ(page().m_nSentTotal, 0);
}

TEST_F(MultiSendPageTest, RowThreeOnPageTwoIsCommandTwentyThree) {
  Click(IDC_MULTI_NEXT);
  Click(IDC_MULTI_NEXT);
  EXPECT_EQ(PageShown(), u"2");
  for (int r = 0; r < CTab2Diag::kRowCount; ++r) EXPECT_EQ(Caption(r), u"2" + FormatDecimal(r));
  Type(3, "x");
  Click(IDC_MULTI_HEX3);
  Click(IDC_MULTI_CRLF3);
  EXPECT_EQ(Caption(3), u"23");
  EXPECT_EQ(page().m_strItemText[23], u"x");
  EXPECT_EQ(page().m_bItemHex[23], 1);
  EXPECT_EQ(page().m_bItemCrLf[23], 1);
  // Nothing else of the store moved.
  for (int k = 0; k < CTab2Diag::kCommandCount; ++k) {
    if (k == 23) continue;
    EXPECT_EQ(page().m_strItemText[k], u"") << k;
    EXPECT_EQ(page().m_bItemHex[k], 0) << k;
    EXPECT_EQ(page().m_bItemCrLf[k], 0) << k;
  }
}

TEST_F(MultiSendPageTest, StoreFollowsEveryKeystroke) {
  Type(0, "ab");
  EXPECT_EQ(page().m_strItemText[0], u"ab");
  Backspace(0);
  EXPECT_EQ(page().m_strItemText[0], u"a");
  EXPECT_EQ(HintLine(), Hint(1));
  Backspace(0);
  EXPECT_EQ(page().m_strItemText[0], u"");
  EXPECT_EQ(HintLine(), Hint(0));
}

// Flags are set first, then the command is typed: the hint after the last
// keystroke counts what the send will take, CR LF included.
struct SendCase {
  const char* name;
  const char16_t* text;
  bool hex, crLf;
  std::string bytes;
};

const SendCase kSendCases[] = {
    {"hex 01 02 with CR/LF", u"01 02", true, true, std::string("\x01\x02\r\n", 4)},
    {"text AT with CR/LF", u"AT", false, true, "AT\r\n"},
    {"text AT", u"AT", false, false, "AT"},
    {"hex 1 2 3", u"1 2 3", true, false, "\x10\x20\x30"},
    {"hex 0D0A with CR/LF", u"0D0A", true, true, "\r\n\r\n"},
    {"hex without digits with CR/LF", u"xyz", true, true, "\r\n"},
    {"text in CP936", u"你好", false, false, "\xC4\xE3\xBA\xC3"},
    {"text with % and spaces kept", u" 100% ", false, true, " 100% \r\n"},
};

TEST_F(MultiSendPageTest, EachRowSendsItsCommandAndCountsIt) {
  OpenPort();
  int total = 0;
  int row = 0;
  for (const SendCase& c : kSendCases) {
    SCOPED_TRACE(c.name);
    if (c.hex) Click(kRowHexIds[row]);
    if (c.crLf) Click(kRowCrLfIds[row]);
    Type(row, QString::fromStdU16String(c.text));
    EXPECT_EQ(HintLine(), Hint(static_cast<int>(c.bytes.size())));
    Click(kRowSendIds[row]);
    EXPECT_EQ(device.Read(c.bytes.size()), c.bytes);
    total += static_cast<int>(c.bytes.size());
    EXPECT_EQ(page().m_nSentTotal, total);
    EXPECT_EQ(SentCounter(), FormatDecimal(total));
    // A send leaves the hint and the store alone.
    EXPECT_EQ(HintLine(), Hint(static_cast<int>(c.bytes.size())));
    EXPECT_EQ(page().m_strItemText[row], c.text);
    row = (row + 1) % 9;  // row 9 is kept for markers
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(MultiSendPageTest, EmptyRowSendsCrLfOrNothing) {
  OpenPort();
  Click(IDC_MULTI_CRLF0);
  Click(IDC_MULTI_SEND0);
  EXPECT_EQ(device.Read(2), "\r\n");
  EXPECT_EQ(SentCounter(), u"2");
  // Without CR/LF nothing goes out, and the counter is written again with
  // this page's unchanged total (here over what another page left there).
  dlg->m_editTxCount.SetWindowText(u"77");
  Click(IDC_MULTI_SEND1);
  EXPECT_EQ(page().m_nSentTotal, 2);
  EXPECT_EQ(SentCounter(), u"2");
  ExpectNothingSentBefore('Z');
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(MultiSendPageTest, CounterShowsThisPagesOwnTotal) {
  OpenPort();
  Type(0, "abc");
  Click(IDC_MULTI_SEND0);
  EXPECT_EQ(device.Read(3), "abc");
  // Another page wrote its own total into the shared counter meanwhile.
  dlg->m_editTxCount.SetWindowText(u"10");
  Click(IDC_MULTI_SEND0);
  EXPECT_EQ(device.Read(3), "abc");
  EXPECT_EQ(SentCounter(), u"6");
}

TEST_F(MultiSendPageTest, OpeningThePortStartsTheTotalAgain) {
  OpenPort();
  Type(0, "abcd");
  Click(IDC_MULTI_SEND0);
  EXPECT_EQ(device.Read(4), "abcd");
  EXPECT_EQ(page().m_nSentTotal, 4);
  ClickOpenClose();
  ASSERT_EQ(dlg->m_bPortOpen, 0);
  EXPECT_EQ(page().m_nSentTotal, 4);
  OpenPort();
  EXPECT_EQ(page().m_nSentTotal, 0);
  EXPECT_EQ(SentCounter(), u"0");
  Click(IDC_MULTI_SEND0);
  EXPECT_EQ(device.Read(4), "abcd");
  EXPECT_EQ(SentCounter(), u"4");
}

TEST_F(MultiSendPageTest, ClosedPortShowsTheMessageAndCountsNothing) {
  Type(0, "AT");
  Click(IDC_MULTI_CRLF0);
  dlg->m_editTxCount.SetWindowText(u"5");
  Click(IDC_MULTI_SEND0);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], kClosedPortMessage);
  EXPECT_EQ(page().m_nSentTotal, 0);
  EXPECT_EQ(SentCounter(), u"5");
  EXPECT_EQ(page().m_strItemText[0], u"AT");
  EXPECT_EQ(page().m_bItemCrLf[0], 1);
  // The refused command did not wait anywhere to go out with the next one.
  boxes.Clear();
  OpenPort();
  ExpectNothingSentBefore('Q');
  EXPECT_TRUE(boxes.Texts().empty());
}

// Longer than the 2048 bytes a fixed send buffer would hold: the whole
// command goes out.
TEST_F(MultiSendPageTest, CommandsLongerThanTwoKilobytesGoOutWhole) {
  OpenPort();
  struct Case {
    const char* name;
    QString text;
    bool hex;
    std::string bytes;
  } const cases[] = {
      {"text of 3000 bytes", QString(3000, QChar('A')), false, std::string(3000, 'A') + "\r\n"},
      {"hex of 2100 bytes", QString("5a").repeated(2100), true, std::string(2100, 'Z') + "\r\n"},
      {"CP936 text of 2200 bytes", QString(1100, QChar(0x4F60)), false,
       QByteArray("\xC4\xE3").repeated(1100).toStdString() + "\r\n"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hex) Click(kRowHexIds[row]);
    Click(kRowCrLfIds[row]);
    Edit(row)->setFocus();
    Edit(row)->insert(c.text);  // a paste: one change of the edit
    EXPECT_EQ(HintLine(), Hint(static_cast<int>(c.bytes.size())));
    Click(kRowSendIds[row]);
    const std::string got = device.Read(c.bytes.size());
    EXPECT_EQ(got.size(), c.bytes.size());
    EXPECT_TRUE(got == c.bytes);
    EXPECT_EQ(SentCounter(), FormatDecimal(page().m_nSentTotal));
    ++row;
  }
  EXPECT_EQ(page().m_nSentTotal, 3002 + 2102 + 2202);
}

TEST_F(MultiSendPageTest, FlagClickChangesOnlyTheStoreUntilTheNextKeystroke) {
  Type(0, "AB");
  ASSERT_EQ(HintLine(), Hint(2));
  Click(IDC_MULTI_HEX0);
  EXPECT_EQ(RowText(0), QString("AB"));
  EXPECT_EQ(HintLine(), Hint(2));
  EXPECT_EQ(page().m_bItemHex[0], 1);
  Type(0, "C");  // 'ABC' in hex: AB C0, two bytes (three as text)
  EXPECT_EQ(HintLine(), Hint(2));
  Click(IDC_MULTI_CRLF0);
  EXPECT_EQ(HintLine(), Hint(2));
  EXPECT_EQ(page().m_bItemCrLf[0], 1);
  Type(0, "D");
  EXPECT_EQ(HintLine(), Hint(4));
  // Unchecking goes to the store the same way.
  Click(IDC_MULTI_HEX0);
  EXPECT_EQ(page().m_bItemHex[0], 0);
  EXPECT_EQ(page().m_strItemText[0], u"ABCD");
}

TEST_F(MultiSendPageTest, TypedRowsComeBackAfterSwitchingPages) {
  Type(0, "hello");
  Click(IDC_MULTI_HEX0);
  Type(7, "right column");
  Click(IDC_MULTI_CRLF7);
  Click(IDC_MULTI_NEXT);
  EXPECT_EQ(PageShown(), u"1");
  EXPECT_EQ(Caption(0), u"10");
  EXPECT_EQ(RowText(0), QString());
  EXPECT_FALSE(HexChecked(0));
  EXPECT_EQ(RowText(7), QString());
  EXPECT_FALSE(CrLfChecked(7));
  Type(0, "page one");
  Click(IDC_MULTI_PREV);
  EXPECT_EQ(PageShown(), u"0");
  EXPECT_EQ(RowText(0), QString("hello"));
  EXPECT_TRUE(HexChecked(0));
  EXPECT_EQ(RowText(7), QString("right column"));
  EXPECT_TRUE(CrLfChecked(7));
  EXPECT_FALSE(CrLfChecked(0));
  EXPECT_EQ(page().m_strItemText[10], u"page one");
  Click(IDC_MULTI_LAST);
  Click(IDC_MULTI_FIRST);
  EXPECT_EQ(RowText(0), QString("hello"));
}

TEST_F(MultiSendPageTest, SwitchesStopAtTheEndsAndJumpDirectly) {
  for (int i = 1; i <= 10; ++i) {
    Click(IDC_MULTI_NEXT);
    EXPECT_EQ(PageShown(), FormatDecimal(std::min(i, 9))) << "next #" << i;
  }
  EXPECT_EQ(page().m_nCurPage, 9);
  EXPECT_EQ(Caption(9), u"99");
  // At the end the rows are saved and shown again unchanged.
  Type(4, "last");
  Click(IDC_MULTI_NEXT);
  EXPECT_EQ(RowText(4), QString("last"));
  EXPECT_EQ(page().m_strItemText[94], u"last");
  for (int i = 1; i <= 10; ++i) {
    Click(IDC_MULTI_PREV);
    EXPECT_EQ(PageShown(), FormatDecimal(std::max(9 - i, 0))) << "previous #" << i;
  }
  EXPECT_EQ(Caption(0), u"00");
  Click(IDC_MULTI_PREV);
  EXPECT_EQ(PageShown(), u"0");
  Click(IDC_MULTI_LAST);
  EXPECT_EQ(PageShown(), u"9");
  EXPECT_EQ(RowText(4), QString("last"));
  Click(IDC_MULTI_FIRST);
  EXPECT_EQ(PageShown(), u"0");
  EXPECT_EQ(Caption(5), u"05");
}

TEST_F(MultiSendPageTest, ShowCurrentPageShowsTheStoresPage) {
  page().m_strItemText[64] = u"sixty-four";
  page().m_bItemHex[64] = 1;
  page().m_bItemCrLf[69] = 1;
  page().m_nCurPage = 6;
  dlg->m_editHint.SetWindowText(u"before");
  page().ShowCurrentPage();
  EXPECT_EQ(PageShown(), u"6");
  EXPECT_EQ(Caption(4), u"64");
  EXPECT_EQ(RowText(4), QString("sixty-four"));
  EXPECT_TRUE(HexChecked(4));
  EXPECT_TRUE(CrLfChecked(9));
  EXPECT_FALSE(HexChecked(3));
  // Writing the rows into the controls ran no handler of the page (an edit's
  // change handler would have written its hint).
  EXPECT_EQ(HintLine(), u"before");
}

// A current page from an edited settings file may lie anywhere; the page
// brings it to the nearest end and never reaches past the store.
TEST_F(MultiSendPageTest, PageOutsideZeroToNineIsBroughtToTheNearestEnd) {
  page().m_strItemText[5] = u"five";
  page().m_strItemText[95] = u"ninety-five";
  struct Case {
    const char* name;
    int page;
    const char16_t* shown;
    const char16_t* firstCaption;
    const char* rowFive;
    int typedCommand;
  } const cases[] = {
      {"57", 57, u"9", u"90", "ninety-five", 90},
      {"-3", -3, u"0", u"00", "five", 0},
      {"10", 10, u"9", u"90", "ninety-five", 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page().m_nCurPage = c.page;
    page().ShowCurrentPage();
    EXPECT_EQ(page().m_nCurPage, std::stoi(qvtest::ToUtf8(c.shown)));
    EXPECT_EQ(PageShown(), c.shown);
    EXPECT_EQ(Caption(0), c.firstCaption);
    EXPECT_EQ(RowText(5), QString(c.rowFive));
    Edit(0)->clear();
    Type(0, "k");
    EXPECT_EQ(page().m_strItemText[c.typedCommand], u"k");
  }
}

TEST_F(MultiSendPageTest, SwitchFromAPageOutsideTheRangeLandsInside) {
  struct Case {
    const char* name;
    int page;
    int button;
    const char16_t* shown;
  } const cases[] = {
      {"previous from 57", 57, IDC_MULTI_PREV, u"8"},
      {"next from -3", -3, IDC_MULTI_NEXT, u"1"},
      {"next from 2147483647", 2147483647, IDC_MULTI_NEXT, u"9"},
      {"previous from -2147483648", -2147483647 - 1, IDC_MULTI_PREV, u"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The page number as the controls would hold it without ShowCurrentPage.
    page().m_nCurPage = c.page;
    page().UpdateData(FALSE);
    Click(c.button);
    EXPECT_EQ(PageShown(), c.shown);
    EXPECT_GE(page().m_nCurPage, 0);
    EXPECT_LE(page().m_nCurPage, 9);
  }
}

TEST_F(MultiSendPageTest, InitialisationClearsTheStoreOnly) {
  // A page object whose store was filled before its window exists.
  dlg->DestroyWindow();
  AfxSetMainWnd(nullptr);
  qvtest::App();  // a first run again: the settings file just saved is gone
  dlg = std::make_unique<CQuilvaneDlg>();
  AfxSetMainWnd(dlg.get());
  dlg->m_pageMulti.m_strItemText[42] = u"old";
  dlg->m_pageMulti.m_bItemHex[42] = 1;
  dlg->m_pageMulti.m_bItemCrLf[99] = 1;
  dlg->m_pageMulti.m_nSentTotal = 12;
  dlg->m_pageMulti.m_nCurPage = 4;
  ASSERT_TRUE(dlg->Create());
  EXPECT_EQ(page().m_strItemText[42], u"");
  EXPECT_EQ(page().m_bItemHex[42], 0);
  EXPECT_EQ(page().m_bItemCrLf[99], 0);
  EXPECT_EQ(page().m_nSentTotal, 0);
  EXPECT_EQ(page().m_nCurPage, 4);
  EXPECT_EQ(PageShown(), u"4");
}

// A device that stops reading: sends that find no room in the transmit ring
// are refused and say so in the hint line, and the counter matches what the
// device gets once it reads again. The next send that goes takes the word
// back.
TEST_F(MultiSendPageTest, SendsToAStalledDeviceAreRefusedAloudAndNotCounted) {
  OpenPort();
  const QString command(10000, QChar(0x6EE1));  // 20 000 bytes in CP936
  const std::string bytes = QByteArray("\xC2\xFA").repeated(10000).toStdString();
  Edit(0)->setFocus();
  Edit(0)->insert(command);
  for (int i = 0; i < 12; ++i) Click(IDC_MULTI_SEND0);
  EXPECT_EQ(HintLine(), kSendNotFinished);

  // What the counter says, and then only the next command (below).
  const std::string arrived = device.Read(static_cast<size_t>(page().m_nSentTotal));
  EXPECT_EQ(SentCounter(), FormatDecimal(static_cast<long long>(arrived.size())));
  ASSERT_EQ(arrived.size() % bytes.size(), 0u) << "a command went in part";
  EXPECT_LT(arrived.size(), 12 * bytes.size());
  for (size_t at = 0; at < arrived.size(); at += bytes.size()) {
    EXPECT_TRUE(arrived.compare(at, bytes.size(), bytes) == 0) << "command at " << at;
  }

  Click(IDC_MULTI_SEND0);
  EXPECT_TRUE(device.Read(bytes.size()) == bytes);
  EXPECT_NE(HintLine(), kSendNotFinished);
}

}  // namespace
