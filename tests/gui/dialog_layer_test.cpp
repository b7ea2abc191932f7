// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog layer through real widgets: exchange, notifications, timers,
// edits, tasks, destruction order, system menu and message boxes.
#include "platform/gui/dialog_layer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "platform/gui/controls.h"
#include "platform/gui/edit_text.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

// Builds dialogs of real Qt widgets from templates and works them from both sides: user input goes
// in through QTest, and program changes go through UpdateData and the control classes. TestDialog
// sends its messages through a message map to handlers that count their calls, and it holds a
// TestPage on its tab control. The DialogLayerTest fixture creates the dialog before each test and
// destroys it afterwards. The remaining tests cover edits, dialog units, text conversion and modal
// services on their own. The destruction log and the hooks are global, so a test that sets one
// also clears it.
constexpr int IDC_NAME = 201;
constexpr int IDC_TEXT = 202;
constexpr int IDC_FLAG = 203;
constexpr int IDC_CHOICE = 204;
constexpr int IDC_PERIOD = 205;
constexpr int IDC_AFTER = 206;
constexpr int IDC_TABS = 207;
constexpr int IDC_GO = 208;
// The range from WM_USER up is left to programs, so this number cannot meet a system message in
// the map.
constexpr unsigned WM_TEST_PING = WM_USER + 7;

constexpr std::u16string_view kChoices[] = {u"A", u"B", u"C"};

const ControlTemplate kControls[] = {
    {IDC_NAME, ControlKind::Edit, u"", 5, 5, 100, 12, kTabStop},
    {IDC_TEXT, ControlKind::Edit, u"", 5, 20, 60, 60,
     kMultiLine | kWantReturn | kWordWrap | kVScrollBar | kTabStop},
    {IDC_FLAG, ControlKind::CheckBox, u"标志", 110, 5, 40, 10, kTabStop},
    {IDC_CHOICE, ControlKind::ComboDropList, u"", 110, 20, 60, 40, kTabStop, kChoices},
    {IDC_PERIOD, ControlKind::Edit, u"", 110, 40, 40, 12, kTabStop},
    {IDC_AFTER, ControlKind::Edit, u"", 110, 55, 40, 12, kTabStop},
    {IDC_TABS, ControlKind::Tab, u"", 5, 85, 200, 60, kTabStop},
    {IDC_GO, ControlKind::PushButton, u"开始", 160, 5, 40, 14, kTabStop},
};
const DialogTemplate kTestTemplate = {300,      220, 150, 9, u"测试", kDlgPopup | kDlgSizable,
                                      kControls};

// The page's edit has the same id as the dialog's name edit. Each exchange must find the control
// of its own window.
const ControlTemplate kPageControls[] = {
    {IDC_NAME, ControlKind::Edit, u"", 2, 2, 50, 12, kTabStop},
};
const DialogTemplate kPageTemplate = {301, 100, 40, 9, u"", kDlgChild, kPageControls};

// Null except in the destruction test, which points it at a local vector and must reset it before
// that vector goes away. Both OnDestroy handlers append to it, so the order of entries is the
// order of destruction.
std::vector<std::string>* g_destroyLog = nullptr;

class TestPage : public CDialog {
 public:
  TestPage() : CDialog(kPageTemplate) {}
  CString m_strName;

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_NAME, m_strName); }
  bool OnMessage(const Message& msg, LRESULT& result) override;

 private:
  void OnDestroy() {
    if (g_destroyLog) g_destroyLog->push_back("page");
  }
  static const MessageMapEntry<TestPage> kMessageMap[];
};

// Window messages carry no control id, hence the 0 in the second column.
const MessageMapEntry<TestPage> TestPage::kMessageMap[] = {
    {WM_DESTROY, 0, &TestPage::OnDestroy},
};

bool TestPage::OnMessage(const Message& msg, LRESULT& result) {
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

// Members are public so that tests can set them before an exchange and read them after it.
class TestDialog : public CDialog {
 public:
  TestDialog() : CDialog(kTestTemplate) {}

  CString m_strName, m_strText, m_strAfter;
  int m_bFlag = 0;
  int m_nChoice = 0;
  UINT m_nPeriod = 0;
  CEdit m_editName;
  CTabCtrl m_tabs;
  TestPage m_page;
  // Counts per handler. A handler that did not run leaves no key at all, so an empty map proves
  // that nothing was notified.
  std::map<std::string, int> calls;
  std::vector<UINT_PTR> timerIds;
  // What the page's edit held when the dialog's own OnDestroy ran.
  CString pageNameAtDestroy;
  CPoint minTrack{0, 0};

 protected:
  // The base call comes first: m_tabs gets its widget through DDX_Control in DoDataExchange, and
  // the items and the page below need that widget.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_tabs.InsertItem(0, u"一");
    m_tabs.InsertItem(1, u"二");
    m_page.Create(&m_tabs);
    GetSystemMenu(FALSE)->AppendMenu(MF_SEPARATOR);
    // The command id 0x0010 is 16 in decimal, so choosing the item is counted under "sys16".
    GetSystemMenu(FALSE)->AppendMenu(MF_STRING, 0x0010, u"关于(&A)...");
    return TRUE;
  }
  // One routine serves both directions. Controls are bound before values are moved, and the order
  // of the fields is part of what is tested: the period can fail to parse, with the name before it
  // and IDC_AFTER behind it.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Control(pDX, IDC_TABS, m_tabs);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_TEXT, m_strText);
    DDX_Check(pDX, IDC_FLAG, m_bFlag);
    DDX_CBIndex(pDX, IDC_CHOICE, m_nChoice);
    DDX_Text(pDX, IDC_PERIOD, m_nPeriod);
    DDX_Text(pDX, IDC_AFTER, m_strAfter);
  }
  bool OnMessage(const Message& msg, LRESULT& result) override;

 private:
  void OnChangeName() { ++calls["name"]; }
  void OnChangeText() { ++calls["text"]; }
  void OnClickedFlag() { ++calls["flag"]; }
  void OnSelchangeChoice() { ++calls["choice"]; }
  void OnClickedGo() { ++calls["go"]; }
  // A tab change arrives as a notification with a header and a result slot, unlike the plain
  // handlers above.
  void OnSelchangeTabs(NMHDR*, LRESULT* result) {
    ++calls["tab"];
    *result = 0;
  }
  // The id is recorded first and the message is then passed on to the base class.
  void OnTimer(UINT_PTR id) {
    timerIds.push_back(id);
    CDialog::OnTimer(id);
  }
  void OnSysCommand(UINT id, LPARAM) { calls["sys" + std::to_string(id)]++; }
  // Answers with whatever minTrack holds at that moment, so a test can change the limit while the
  // window is open.
  void OnGetMinMaxInfo(MINMAXINFO* info) { info->ptMinTrackSize = minTrack; }
  // The sum shows that both arguments arrive and that the return value travels back to the sender.
  LRESULT OnPing(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
  // Reads the page's edit through an exchange, which works only while the page still has its
  // widgets. The dialog must therefore be told before its pages are destroyed.
  void OnDestroy() {
    if (g_destroyLog) g_destroyLog->push_back("dialog");
    m_page.UpdateData(TRUE);
    pageNameAtDestroy = m_page.m_strName;
  }
  static const MessageMapEntry<TestDialog> kMessageMap[];
};

// Control notifications are matched by event and control id, window messages by event with id 0.
// The handlers have different signatures, and the map accepts each of them.
const MessageMapEntry<TestDialog> TestDialog::kMessageMap[] = {
    {EN_CHANGE, IDC_NAME, &TestDialog::OnChangeName},
    {EN_CHANGE, IDC_TEXT, &TestDialog::OnChangeText},
    {BN_CLICKED, IDC_FLAG, &TestDialog::OnClickedFlag},
    {CBN_SELCHANGE, IDC_CHOICE, &TestDialog::OnSelchangeChoice},
    {BN_CLICKED, IDC_GO, &TestDialog::OnClickedGo},
    {TCN_SELCHANGE, IDC_TABS, &TestDialog::OnSelchangeTabs},
    {WM_TIMER, 0, &TestDialog::OnTimer},
    {WM_SYSCOMMAND, 0, &TestDialog::OnSysCommand},
    {WM_GETMINMAXINFO, 0, &TestDialog::OnGetMinMaxInfo},
    {WM_TEST_PING, 0, &TestDialog::OnPing},
    {WM_DESTROY, 0, &TestDialog::OnDestroy},
};

bool TestDialog::OnMessage(const Message& msg, LRESULT& result) {
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

// A control of another widget class gives null. The id itself must exist in the dialog, since the
// result of GetDlgItem is used unchecked.
template <class W>
W* Widget(CDialog& dlg, int id) {
  return qobject_cast<W*>(dlg.GetDlgItem(id)->GetWidget());
}

class DialogLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    dlg.Create();
    ASSERT_NE(dlg.GetWidget(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.GetWidget()));
  }
  // Also runs after the test that has already destroyed the dialog itself, so a second
  // DestroyWindow must do no harm.
  void TearDown() override { dlg.DestroyWindow(); }
  // Declared before the dialog, so it is destroyed after it and still records a message box raised
  // while the dialog goes away.
  qvtest::MessageBoxRecorder boxes;
  TestDialog dlg;
};

// Each member gets a value other than its default, so the widgets really change. An exchange that
// let their change signals through would leave entries in calls.
TEST_F(DialogLayerTest, WritingMembersIntoControlsRunsNoHandler) {
  dlg.m_strName = u"名字";
  dlg.m_strText = u"一\r\n二";
  dlg.m_bFlag = 1;
  dlg.m_nChoice = 2;
  dlg.m_nPeriod = 250;
  ASSERT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_TRUE(dlg.calls.empty());
  EXPECT_EQ(Widget<QLineEdit>(dlg, IDC_NAME)->text(), QString::fromUtf8("名字"));
  EXPECT_EQ(Widget<QPlainTextEdit>(dlg, IDC_TEXT)->toPlainText(), QString::fromUtf8("一\n二"));
  EXPECT_TRUE(Widget<QCheckBox>(dlg, IDC_FLAG)->isChecked());
  EXPECT_EQ(Widget<QComboBox>(dlg, IDC_CHOICE)->currentIndex(), 2);
  EXPECT_EQ(Widget<QLineEdit>(dlg, IDC_PERIOD)->text(), QStringLiteral("250"));
}

// Whole maps are compared, so a handler that runs twice fails the test and so does an unexpected
// one.
TEST_F(DialogLayerTest, UserActionsRunTheirHandlerOnce) {
  QTest::keyClicks(Widget<QLineEdit>(dlg, IDC_NAME), "x");
  QTest::keyClicks(Widget<QPlainTextEdit>(dlg, IDC_TEXT), "y");
  QTest::mouseClick(Widget<QCheckBox>(dlg, IDC_FLAG), Qt::LeftButton);
  QTest::mouseClick(Widget<QPushButton>(dlg, IDC_GO), Qt::LeftButton);
  auto* combo = Widget<QComboBox>(dlg, IDC_CHOICE);
  combo->setFocus();
  // The key moves the combo's selection without opening its list, which counts as a choice by the
  // user.
  QTest::keyClick(combo, Qt::Key_Down);
  auto* strip =
      static_cast<detail::TabControlWidget*>(dlg.GetDlgItem(IDC_TABS)->GetWidget())->Strip();
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(1).center());
  const std::map<std::string, int> expected = {{"name", 1}, {"text", 1},   {"flag", 1},
                                               {"go", 1},   {"choice", 1}, {"tab", 1}};
  EXPECT_EQ(dlg.calls, expected);
  EXPECT_EQ(dlg.m_tabs.GetCurSel(), 1);
}

TEST_F(DialogLayerTest, ProgrammaticTabAndComboSelectionRaiseNothing) {
  dlg.m_tabs.SetCurSel(1);
  static_cast<CComboBox*>(dlg.GetDlgItem(IDC_CHOICE))->SetCurSel(1);
  EXPECT_TRUE(dlg.calls.empty());
}

// The edit keeps a single line break character inside. Typing ab, Return, c must come back as
// "ab\r\nc", the form the members use.
TEST_F(DialogLayerTest, MultiLineEditGivesCrLfForEveryLineBreak) {
  auto* text = Widget<QPlainTextEdit>(dlg, IDC_TEXT);
  QTest::keyClicks(text, "ab");
  QTest::keyClick(text, Qt::Key_Return);
  QTest::keyClicks(text, "c");
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_strText, u"ab\r\nc");
}

TEST_F(DialogLayerTest, FailedUnsignedFieldStopsTheExchangeThere) {
  dlg.m_strAfter = u"kept";
  Widget<QLineEdit>(dlg, IDC_NAME)->setText("new");
  Widget<QLineEdit>(dlg, IDC_AFTER)->setText("changed");
  // A negative number, trailing letters, an empty field and 2^32, which is one more than an
  // unsigned 32-bit member can hold.
  for (const char* bad : {"-5", "12a", "", "4294967296"}) {
    // Cleared on each pass, so the count of 1 below means one message for this value.
    boxes.Clear();
    Widget<QLineEdit>(dlg, IDC_PERIOD)->setText(bad);
    EXPECT_FALSE(dlg.UpdateData(TRUE)) << bad;
    ASSERT_EQ(boxes.Texts().size(), 1u) << bad;
    EXPECT_EQ(boxes.Texts()[0], kParseUIntMessage);
    EXPECT_EQ(dlg.m_strAfter, u"kept") << "the field after the failed one was exchanged";
  }
  EXPECT_EQ(dlg.m_strName, u"new") << "fields before the failed one are exchanged";
  // Blanks around the number are accepted, and 4294967295 is the largest value that fits.
  Widget<QLineEdit>(dlg, IDC_PERIOD)->setText(" 4294967295 ");
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_nPeriod, 4294967295u);
  EXPECT_EQ(dlg.m_strAfter, u"changed");
}

// The exchange of a closing window: a field that fails keeps its member,
// shows nothing, and the fields after it are still taken.
TEST_F(DialogLayerTest, ExchangeWhereValidSkipsAFailedFieldSilently) {
  dlg.m_nPeriod = 40;
  Widget<QLineEdit>(dlg, IDC_NAME)->setText("new");
  Widget<QLineEdit>(dlg, IDC_AFTER)->setText("changed");
  for (const char* bad : {"-5", "12a", "", "4294967296"}) {
    // Reset on each pass, so "new" and "changed" below prove that this very exchange took both
    // fields.
    dlg.m_strName = u"old";
    dlg.m_strAfter = u"kept";
    Widget<QLineEdit>(dlg, IDC_PERIOD)->setText(bad);
    dlg.UpdateDataWhereValid();
    EXPECT_TRUE(boxes.Texts().empty()) << bad;
    EXPECT_EQ(dlg.m_nPeriod, 40u) << bad;
    EXPECT_EQ(dlg.m_strName, u"new") << bad;
    EXPECT_EQ(dlg.m_strAfter, u"changed") << bad;
  }
  // Shows that the period was skipped only for being invalid: the same call takes 7 in place of
  // the 40 kept so far.
  Widget<QLineEdit>(dlg, IDC_PERIOD)->setText("7");
  dlg.UpdateDataWhereValid();
  EXPECT_EQ(dlg.m_nPeriod, 7u);
}

// SetTimer gives back the id it was asked for. KillTimer is true for a running timer and false for
// one already killed.
TEST_F(DialogLayerTest, TimersDeliverTheirIdUntilKilled) {
  EXPECT_EQ(dlg.SetTimer(7, 10), 7u);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return !dlg.timerIds.empty(); }));
  EXPECT_EQ(dlg.timerIds.front(), 7u);
  EXPECT_TRUE(dlg.KillTimer(7));
  EXPECT_FALSE(dlg.KillTimer(7));
  // Timer events already queued are let through before the count is taken. The 50 ms wait then
  // covers five periods of the 10 ms timer, enough for a live timer to show itself.
  QCoreApplication::processEvents();
  const size_t seen = dlg.timerIds.size();
  QTest::qWait(50);
  EXPECT_EQ(dlg.timerIds.size(), seen);
}

// HandleMessage runs the handler at once and returns its result, here 2 + 3 = 5. A posted task
// waits for the event loop, which WaitUntil runs while the captured flag is still in scope.
TEST_F(DialogLayerTest, MessagesAndTasksReachTheMap) {
  EXPECT_EQ(dlg.HandleMessage(WM_TEST_PING, 2, 3), 5);
  bool ran = false;
  dlg.PostTask([&] { ran = true; });
  EXPECT_FALSE(ran) << "a posted task runs later, in the event loop";
  EXPECT_TRUE(qvtest::WaitUntil([&] { return ran; }));
}

// The combo has indexes 0 to 2, so 5 is out of range. The member bound by DDX_Control and the
// object from GetDlgItem act on the same edit, so text set through one is read through the other.
TEST_F(DialogLayerTest, ControlsMatchTheirHandles) {
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_CHOICE));
  EXPECT_EQ(combo->SetCurSel(5), -1);
  EXPECT_EQ(combo->GetCurSel(), -1) << "an index outside the items clears the selection";
  EXPECT_EQ(dlg.GetDlgItem(999), nullptr);
  dlg.m_editName.SetWindowText(u"abc");
  EXPECT_EQ(dlg.GetDlgItem(IDC_NAME)->GetWindowText(), u"abc");
}

// An empty edit has one line. A closing line break starts another, so "a\r\nb\r\n" counts three.
// The run of 400 letters has no blank to break at and must wrap inside the word.
TEST_F(DialogLayerTest, EditCountsWrappedLines) {
  auto* edit = static_cast<CEdit*>(dlg.GetDlgItem(IDC_TEXT));
  edit->SetWindowText(u"");
  EXPECT_EQ(edit->GetLineCount(), 1);
  edit->SetWindowText(u"a\r\nb\r\n");
  EXPECT_EQ(edit->GetLineCount(), 3);
  edit->SetWindowText(CString(400, u'x'));
  EXPECT_GT(edit->GetLineCount(), 3) << "a long line wraps in a narrow edit";
}

// The page's text is put into its edit first, so that the dialog's OnDestroy has something to read
// back.
TEST_F(DialogLayerTest, DestroyingRunsTheDialogFirstWhileItsPagesStillExist) {
  std::vector<std::string> log;
  g_destroyLog = &log;
  dlg.m_page.m_strName = u"页";
  dlg.m_page.UpdateData(FALSE);
  dlg.DestroyWindow();
  // The log is a local and TearDown calls DestroyWindow again, so the pointer must be cleared by
  // now.
  g_destroyLog = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"dialog", "page"}));
  EXPECT_EQ(dlg.pageNameAtDestroy, u"页");
  EXPECT_EQ(dlg.m_page.GetWidget(), nullptr);
  bool ran = false;
  dlg.PostTask([&] { ran = true; });
  QCoreApplication::processEvents();
  // The flag is a local captured by reference. Events are processed once to show that the task was
  // dropped and not merely delayed.
  EXPECT_FALSE(ran) << "a task posted after the window is gone is dropped";
}

TEST_F(DialogLayerTest, SystemMenuOnTheFreeAreaSendsItsCommand) {
  QWidget* surface = dlg.GetWidget();
  // Three pixels in from the bottom right corner, which the template leaves free: its widest
  // control ends 15 dialog units before the right edge and its lowest 5 units before the bottom.
  const QPoint free(surface->width() - 3, surface->height() - 3);
  QContextMenuEvent event(QContextMenuEvent::Mouse, free, surface->mapToGlobal(free));
  // Sent directly, so the menu is already open when the call returns and can be fetched as the
  // active popup.
  QApplication::sendEvent(surface, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QList<QAction*> items;
  for (QAction* action : menu->actions()) {
    // OnInitDialog appends a separator and one command, so one item is left.
    if (!action->isSeparator()) items << action;
  }
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->text(), QString::fromUtf8("关于(&A)..."));
  items[0]->trigger();
  menu->close();
  EXPECT_EQ(dlg.calls["sys16"], 1);
}

// The event goes to the dialog's surface but at a point inside the combo, as when a control passes
// on a context menu event it did not use. The layer has to look at the position to keep its menu
// closed.
TEST_F(DialogLayerTest, ControlsKeepTheSystemMenuToThemselves) {
  QWidget* surface = dlg.GetWidget();
  QWidget* combo = dlg.GetDlgItem(IDC_CHOICE)->GetWidget();
  const QPoint onCombo = combo->geometry().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, onCombo, surface->mapToGlobal(onCombo));
  QApplication::sendEvent(surface, &event);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(DialogLayerTest, MinimumTrackingSizeLimitsTheWindow) {
  // Set after the window was created with a limit of 0 by 0, so the expected minimum can come only
  // from OnGetMinMaxInfo being asked again later.
  dlg.minTrack = {300, 200};
  dlg.GetWidget()->resize(dlg.GetWidget()->size());
  QTest::qWait(1);
  dlg.GetWidget()->resize(310, 210);
  // The minimum is the client area's: the window manager owns the frame.
  EXPECT_EQ(dlg.GetWidget()->minimumSize(), QSize(300, 200));
}

// A read-only text made without a scroll bar, as the help page's is.
const ControlTemplate kReaderControls[] = {
    {IDC_TEXT, ControlKind::Edit, u"", 5, 5, 120, 40,
     kMultiLine | kReadOnly | kAutoVScroll | kWordWrap | kTabStop},
};
const DialogTemplate kReaderTemplate = {302, 130, 50, 9, u"", kDlgPopup, kReaderControls};

// The edit is 40 dialog units high, five times the character height, so 40 lines overflow it. The
// first check is made before the bar is allowed, and the steps after it must follow the text both
// ways.
TEST(DialogLayerEdit, ScrollBarShowsOnlyWhileTheTextOverflows) {
  qvtest::App();
  CDialog reader(kReaderTemplate);
  ASSERT_TRUE(reader.Create());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(reader.GetWidget()));
  auto* edit = static_cast<CEdit*>(reader.GetDlgItem(IDC_TEXT));
  QScrollBar* bar = Widget<QPlainTextEdit>(reader, IDC_TEXT)->verticalScrollBar();
  CString tall;
  for (int i = 0; i < 40; ++i) tall += u"第" + FormatDecimal(i) + u"行\r\n";

  edit->SetWindowText(tall);
  QCoreApplication::processEvents();
  EXPECT_FALSE(bar->isVisible()) << "made without a scroll bar, it shows none";

  edit->ShowVScrollBarWhenNeeded();
  struct Step {
    const char* name;
    CString text;
    bool barShown;
  } const steps[] = {
      {"overflowing", tall, true}, {"short", u"一行", false}, {"tall again", tall, true}};
  // The third step repeats the first after a short text, so a bar that hides once and stays hidden
  // is caught.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    edit->SetWindowText(step.text);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->isVisible(), step.barShown);
    // A maximum above 0 means there is something to scroll. This ties the bar's visibility to a
    // real overflow.
    EXPECT_EQ(bar->maximum() > 0, step.barShown);
  }
  reader.DestroyWindow();
}

// Typing must change nothing, while caret movement and selection from the keyboard must still
// work.
TEST(DialogLayerEdit, ReadOnlyEditKeepsAKeyboardCaret) {
  qvtest::App();
  CDialog reader(kReaderTemplate);
  ASSERT_TRUE(reader.Create());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(reader.GetWidget()));
  auto* edit = static_cast<CEdit*>(reader.GetDlgItem(IDC_TEXT));
  auto* area = Widget<QPlainTextEdit>(reader, IDC_TEXT);
  CString tall;
  for (int i = 0; i < 40; ++i) tall += u"第" + FormatDecimal(i) + u"行\r\n";
  edit->SetWindowText(tall);
  area->setFocus();

  QTest::keyClicks(area, "x");
  QTest::keyClick(area, Qt::Key_Return);
  EXPECT_EQ(edit->GetWindowText(), tall) << "read-only";
  QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
  // The character count of a Qt document includes the final paragraph separator, so the last caret
  // position is one less.
  EXPECT_EQ(area->textCursor().position(), area->document()->characterCount() - 1);
  EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum())
      << "the caret at the end brings the end into view";
  QTest::keyClick(area, Qt::Key_Up, Qt::ShiftModifier);
  // The text ends in a line break, so the caret was on an empty last line. Shift+Up selects the
  // line above it, number 39 as counting starts at 0, and its break, which Qt reports as U+2029.
  EXPECT_EQ(area->textCursor().selectedText(), QString::fromUtf8("第39行") + QChar(0x2029));
  reader.DestroyWindow();
}

// Horizontal units are quarters of the width and vertical ones eighths of the height, so 7 and 14
// both give a factor of 1.75. Halves round up: 2 units are 3.5 and become 4, 370 are 647.5 and
// become 648, while 575 are 1006.25 and become 1006.
TEST(DialogLayerUnits, DialogUnitsRoundLikeMulDiv) {
  const DialogUnits units{7, 14};
  struct Case {
    int dlu, x, y;
  } const cases[] = {{0, 0, 0},   {1, 2, 2},         {2, 4, 4},
                     {8, 14, 14}, {575, 1006, 1006}, {370, 648, 648}};
  for (const Case& c : cases) {
    EXPECT_EQ(units.ToPixelsX(c.dlu), c.x) << c.dlu;
    EXPECT_EQ(units.ToPixelsY(c.dlu), c.y) << c.dlu;
  }
}

TEST(DialogLayerUnits, UnitsComeFromTheLatinLetters) {
  qvtest::App();
  const QFont font = DialogFont(9);
  const DialogUnits units = MeasureDialogUnits(font);
  const int extent =
      QFontMetrics(font).horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The average over 52 letters, rounded in whole numbers. A width of 364 gives 364 / 26 = 14,
  // then (14 + 1) / 2 = 7.
  EXPECT_EQ(units.avgCharWidth, (extent / 26 + 1) / 2);
  EXPECT_EQ(units.charHeight, static_cast<int>(std::ceil(QFontMetricsF(font).height())));
}

// Towards the edit, a carriage return is dropped whether or not a line feed follows it. On the way
// back each line feed becomes "\r\n", and so does Qt's paragraph separator U+2029.
TEST(DialogLayerText, LineBreaksAtTheEditBoundary) {
  struct Case {
    CString in;
    const char* shown;
  } const toEdit[] = {
      {u"a\r\nb", "a\nb"}, {u"a\nb", "a\nb"}, {u"a\rb", "ab"}, {u"\r\n\r\n", "\n\n"}};
  for (const Case& c : toEdit) EXPECT_EQ(ToEditLineBreaks(c.in), QString::fromUtf8(c.shown));
  EXPECT_EQ(FromEditLineBreaks(QString::fromUtf8("a\nb\n")), u"a\r\nb\r\n");
  EXPECT_EQ(FromEditLineBreaks(QString(QChar(0x2029))), u"\r\n");
}

// An empty value means the text is refused. Both sides of the limits are tried: 2147483647 and
// 4294967295 still fit their type, and one more does not. A sign and outer blanks are allowed, but
// blanks between digits and hexadecimal are not.
TEST(DialogLayerText, IntegerFields) {
  struct Case {
    const char16_t* text;
    bool isUnsigned;
    std::optional<long long> value;
  } const cases[] = {
      {u"0", true, 0},
      {u" 42 ", true, 42},
      {u"+7", true, 7},
      {u"-1", true, {}},
      {u"-1", false, -1},
      {u"", false, {}},
      {u" ", false, {}},
      {u"1 2", false, {}},
      {u"12a", false, {}},
      {u"2147483647", false, 2147483647},
      {u"2147483648", false, {}},
      {u"-2147483648", false, -2147483648LL},
      {u"4294967295", true, 4294967295LL},
      {u"4294967296", true, {}},
      {u"0x10", true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDialogInteger(c.text, c.isUnsigned), c.value)
        << qvtest::ToUtf8(c.text) << (c.isUnsigned ? " unsigned" : " signed");
  }
}

// The input is pairs of label and pattern ended by a double bar. Qt wants the pattern in brackets
// behind the label, so a label that already ends in it is not given it twice, and semicolons
// between patterns become blanks.
TEST(DialogLayerText, FileFilters) {
  EXPECT_EQ(ToQtFileFilter(u"文本文件 (*.txt)|*.txt|所有文件|*.*||"),
            QString::fromUtf8("文本文件 (*.txt);;所有文件 (*.*)"));
  EXPECT_EQ(ToQtFileFilter(u"日志|*.log;*.txt||"), QString::fromUtf8("日志 (*.log *.txt)"));
  EXPECT_EQ(ToQtFileFilter(u""), QString());
}

TEST(DialogLayerServices, MessageBoxOkReadsInChinese) {
  qvtest::App();
  QString okText;
  // Queued before the message box blocks, so it fires inside the box's own event loop and closes
  // it from there.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // Read before the click, because the box is gone once it has been answered.
    okText = box->button(QMessageBox::Ok)->text();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(AfxMessageBox(u"打开串口失败"), IDOK);
  // The ampersand only marks the shortcut letter, so it is removed before comparing.
  EXPECT_EQ(okText.remove(QLatin1Char('&')), QString::fromUtf8("确定"));
}

// A hook that calls EndDialog decides the result. One that does nothing must lead to IDCANCEL
// instead of a dialog that waits for a user.
TEST(DialogLayerServices, ModalHookEndsDoModal) {
  qvtest::App();
  SetModalDialogHook([](CDialog& dialog) {
    dialog.GetDlgItem(IDC_NAME)->SetWindowText(u"typed");
    dialog.EndDialog(IDOK);
  });
  TestDialog modal;
  EXPECT_EQ(modal.DoModal(), IDOK);
  SetModalDialogHook([](CDialog&) {});
  TestDialog cancelled;
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  SetModalDialogHook(nullptr);
  // The window is gone after DoModal, though the dialog object and its members live on.
  EXPECT_EQ(modal.GetWidget(), nullptr);
}

TEST(DialogLayerServices, FileDialogHookChoosesTheFile) {
  // Stands in for the user: nullopt means the dialog was cancelled, a path means that file was
  // picked. The initial name tells the two dialogs of this test apart, and GetPathName must give
  // the hook's path and not "a.log".
  SetFileDialogHook([](const CFileDialog& d) -> std::optional<CString> {
    if (d.InitialFileName() == u"none") return std::nullopt;
    return u"/tmp/chosen.log";
  });
  CFileDialog chosen(TRUE, u"log", u"a.log", 0, u"日志|*.log||");
  EXPECT_EQ(chosen.DoModal(), IDOK);
  EXPECT_EQ(chosen.GetPathName(), u"/tmp/chosen.log");
  CFileDialog cancelled(TRUE, u"log", u"none");
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  SetFileDialogHook(nullptr);
}

}  // namespace
