// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog layer's keyboard through real key presses: Return presses the
// focused push button or else the template's default button, never ends a
// dialog that has none; Esc cancels; Tab walks the template's tab stops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog_layer.h"
#include "res/resource_ids_pages.h"
#include "res/templates.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

// Presses real keys on dialogs built from templates and compares the resulting clicks, dialog
// results and focus moves with what is expected. The Return and Escape part is table driven: one
// parameterised test shows the row's dialog modally, presses the key from inside the modal hook
// and compares what the hook saw once DoModal has returned. The tab order part keeps a modeless
// dialog open with two pages on its tab control, presses Tab or Shift+Tab and lists which widget
// has the focus after each press. The modal hook is global, so the first fixture clears it after
// each case.
constexpr int IDC_LINE = 401;
constexpr int IDC_AREA = 402;  // multi-line, Return not wanted
constexpr int IDC_BOX = 403;
constexpr int IDC_LIST = 404;
constexpr int IDC_PUSH = 405;

constexpr std::u16string_view kItems[] = {u"一", u"二"};

// The same controls with and without a default button.
const ControlTemplate kWithDefaultControls[] = {
    {IDC_LINE, ControlKind::Edit, u"", 5, 5, 80, 12, kAutoHScroll | kTabStop},
    {IDC_AREA, ControlKind::Edit, u"", 5, 20, 80, 30, kMultiLine | kTabStop},
    {IDC_BOX, ControlKind::CheckBox, u"选项", 5, 55, 40, 10, kTabStop},
    {IDC_LIST, ControlKind::ComboDropList, u"", 5, 70, 60, 40, kTabStop, kItems},
    {IDC_PUSH, ControlKind::PushButton, u"浏览", 100, 5, 40, 14, kTabStop},
    {IDOK, ControlKind::DefPushButton, u"确定", 100, 25, 40, 14, kTabStop},
    {IDCANCEL, ControlKind::PushButton, u"取消", 100, 45, 40, 14, kTabStop},
};
// The same rows as above less IDOK and IDCANCEL. Escape therefore has no cancel button to press
// here, yet NoDefaultEscapeCancels still expects it to end the dialog.
const ControlTemplate kWithoutDefaultControls[] = {
    {IDC_LINE, ControlKind::Edit, u"", 5, 5, 80, 12, kAutoHScroll | kTabStop},
    {IDC_AREA, ControlKind::Edit, u"", 5, 20, 80, 30, kMultiLine | kTabStop},
    {IDC_BOX, ControlKind::CheckBox, u"选项", 5, 55, 40, 10, kTabStop},
    {IDC_LIST, ControlKind::ComboDropList, u"", 5, 70, 60, 40, kTabStop, kItems},
    {IDC_PUSH, ControlKind::PushButton, u"浏览", 100, 5, 40, 14, kTabStop},
};
const DialogTemplate kWithDefault = {
    410, 150, 90, 9, u"有默认按钮", kDlgPopup, kWithDefaultControls};
const DialogTemplate kWithoutDefault = {
    411, 150, 90, 9, u"无默认按钮", kDlgPopup | kDlgSizable, kWithoutDefaultControls};

// Records the clicks of its buttons and leaves them their default
// processing (IDOK and IDCANCEL end the dialog).
class RecordingDialog : public CDialog {
 public:
  using CDialog::CDialog;
  // Ids in order of arrival. Comparing the whole vector also catches a button that was clicked
  // twice or a second button clicked along the way.
  std::vector<int> clicked;

 protected:
  // The id is noted before the default processing runs, so a click that ends the dialog is
  // recorded as well.
  bool OnMessage(const Message& msg, LRESULT&) override {
    if (msg.event == BN_CLICKED) clicked.push_back(msg.id);
    return false;
  }
};

// One row of the table. The dialog pointer is dereferenced when the test runs, long after the
// table was built, so it must point to a template with static storage.
struct KeyCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  const DialogTemplate* dialog;
  int focusId;  // 0: the key goes to the window itself
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // An empty list is a check too: the key must click nothing. The Escape rows use it, since
  // cancelling with Escape ends the dialog without a BN_CLICKED.
  std::vector<int> clicked;
  bool ends;             // the key ended the dialog
  INT_PTR result;        // DoModal's result (IDCANCEL when the key did not end it)
  const char16_t* area;  // what the multi-line edit holds afterwards, or nullptr
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failure would print the row as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

namespace logd = res::log_dlg;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// Rows are filled by position, so a field added to KeyCase in the middle shifts the values after
// it. Compare two rows: Return in the log header edit clicks IDOK, ends the dialog and gives IDOK.
// Return on the browse button clicks that button and leaves the dialog open, so DoModal gives
// IDCANCEL once the hook returns.
const KeyCase kKeyCases[] = {
    // The log settings dialog as its template stands.
    {"LogHeaderReturnPressesOk",
     &res::kLogTemplate,
     logd::IDC_EDIT_LOGHEAD,
     Qt::Key_Return,
     kNone,
     {IDOK},
     true,
     IDOK,
     nullptr},
    {"LogFileKeypadEnterPressesOk",
     &res::kLogTemplate,
     logd::IDC_EDIT_LOGFILE,
     Qt::Key_Enter,
     Qt::KeypadModifier,
     {IDOK},
     true,
     IDOK,
     nullptr},
    {"LogBrowseReturnPressesBrowse",
     &res::kLogTemplate,
     logd::IDC_BTN_LOGBROWSE,
     Qt::Key_Return,
     kNone,
     {logd::IDC_BTN_LOGBROWSE},
     false,
     IDCANCEL,
     nullptr},
    {"LogBrowseSpacePressesBrowse",
     &res::kLogTemplate,
     logd::IDC_BTN_LOGBROWSE,
     Qt::Key_Space,
     kNone,
     {logd::IDC_BTN_LOGBROWSE},
     false,
     IDCANCEL,
     nullptr},
    {"LogCancelReturnPressesCancel",
     &res::kLogTemplate,
     IDCANCEL,
     Qt::Key_Return,
     kNone,
     {IDCANCEL},
     true,
     IDCANCEL,
     nullptr},
    {"LogEscapeCancels",
     &res::kLogTemplate,
     logd::IDC_EDIT_LOGHEAD,
     Qt::Key_Escape,
     kNone,
     {},
     true,
     IDCANCEL,
     nullptr},
    // The About box: one button, the default.
    {"AboutOkReturn",
     &res::kAboutTemplate,
     IDOK,
     Qt::Key_Return,
     kNone,
     {IDOK},
     true,
     IDOK,
     nullptr},
    {"AboutWindowReturnPressesOk",
     &res::kAboutTemplate,
     0,
     Qt::Key_Return,
     kNone,
     {IDOK},
     true,
     IDOK,
     nullptr},
    {"AboutEscapeCancels",
     &res::kAboutTemplate,
     IDOK,
     Qt::Key_Escape,
     kNone,
     {},
     true,
     IDCANCEL,
     nullptr},
    // Every kind of control in a dialog with a default button.
    {"DefaultCheckBoxReturnPressesOk",
     &kWithDefault,
     IDC_BOX,
     Qt::Key_Return,
     kNone,
     {IDOK},
     true,
     IDOK,
     nullptr},
    {"DefaultComboReturnPressesOk",
     &kWithDefault,
     IDC_LIST,
     Qt::Key_Return,
     kNone,
     {IDOK},
     true,
     IDOK,
     nullptr},
    {"DefaultAreaReturnPressesOkWithoutBreak",
     &kWithDefault,
     IDC_AREA,
     Qt::Key_Return,
     kNone,
     {IDOK},
     true,
     IDOK,
     u""},
    // Without a default button Return presses only a focused button.
    {"NoDefaultLineReturnDoesNothing",
     &kWithoutDefault,
     IDC_LINE,
     Qt::Key_Return,
     kNone,
     {},
     false,
     IDCANCEL,
     nullptr},
    {"NoDefaultComboReturnDoesNothing",
     &kWithoutDefault,
     IDC_LIST,
     Qt::Key_Return,
     kNone,
     {},
     false,
     IDCANCEL,
     nullptr},
    {"NoDefaultCheckBoxReturnDoesNothing",
     &kWithoutDefault,
     IDC_BOX,
     Qt::Key_Return,
     kNone,
     {},
     false,
     IDCANCEL,
     nullptr},
    {"NoDefaultWindowReturnDoesNothing",
     &kWithoutDefault,
     0,
     Qt::Key_Return,
     kNone,
     {},
     false,
     IDCANCEL,
     nullptr},
    {"NoDefaultButtonReturnPressesIt",
     &kWithoutDefault,
     IDC_PUSH,
     Qt::Key_Return,
     kNone,
     {IDC_PUSH},
     false,
     IDCANCEL,
     nullptr},
    {"NoDefaultAreaReturnBreaksTheLine",
     &kWithoutDefault,
     IDC_AREA,
     Qt::Key_Return,
     kNone,
     {},
     false,
     IDCANCEL,
     u"\r\n"},
    {"NoDefaultEscapeCancels",
     &kWithoutDefault,
     IDC_LINE,
     Qt::Key_Escape,
     kNone,
     {},
     true,
     IDCANCEL,
     nullptr},
};

class DialogKeyTest : public ::testing::TestWithParam<KeyCase> {
 protected:
  // Qt needs its application object before the first widget is made.
  void SetUp() override { qvtest::App(); }
  // The hook holds references to locals of the test body. Left in place, it would use them after
  // they are gone at the next DoModal.
  void TearDown() override { SetModalDialogHook(nullptr); }
};

// DoModal does not wait for a user here: the hook does the typing, and when it returns without the
// dialog having ended, the result is IDCANCEL.
TEST_P(DialogKeyTest, KeyDoesWhatTheDialogSays) {
  const KeyCase& c = GetParam();
  RecordingDialog dialog(*c.dialog);
  bool ended = false;
  CString area;
  // What the test needs from the widgets is copied into locals inside the hook, because the dialog
  // has no widget any more after DoModal.
  SetModalDialogHook([&](CDialog& shown) {
    QWidget* window = shown.GetWidget();
    QWidget* target = c.focusId != 0 ? shown.GetDlgItem(c.focusId)->GetWidget() : window;
    // The layer decides by the focused control, so the focus is set first and the key is then sent
    // to the same widget.
    target->setFocus();
    QTest::keyClick(target, c.key, c.modifiers);
    // Must be read here. Afterwards an IDCANCEL from Escape looks the same as an IDCANCEL from a
    // dialog that the key left open.
    ended = !window->isVisible();
    // GetDlgItem gives null for an id the dialog does not have, and the table also runs dialogs
    // other than the two defined above.
    if (CWnd* edit = shown.GetDlgItem(IDC_AREA)) area = edit->GetWindowText();
  });
  // This call runs the hook, so it has to come before the checks of clicked, ended and area.
  EXPECT_EQ(dialog.DoModal(), c.result);
  EXPECT_EQ(dialog.clicked, c.clicked);
  EXPECT_EQ(ended, c.ends);
  // A null area means the text is not checked, while u"" is a real expectation: Return pressed the
  // default button and left no line break in the edit.
  if (c.area != nullptr) {
    EXPECT_EQ(qvtest::ToUtf8(area), qvtest::ToUtf8(c.area));
  }
}

// The lambda replaces the numeric suffix with the row's name, which lets a single case be picked
// with a filter, such as one ending in /AboutOkReturn.
INSTANTIATE_TEST_SUITE_P(ReturnAndEscape, DialogKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tab order: stops that are disabled, hidden or not tab stops are passed
// over; the shown page's stops follow its tab control; the hidden page's
// stops are not visited.
constexpr int IDC_FIRST = 501;
// Used in the dialog and in the page template. An id is looked up within one dialog, so the two do
// not clash.
constexpr int IDC_LABEL = 502;
constexpr int IDC_OFF = 503;     // a tab stop, disabled
constexpr int IDC_HIDDEN = 504;  // a tab stop, hidden by the code
constexpr int IDC_NOSTOP = 505;  // takes a click, but is no tab stop
constexpr int IDC_PAGES = 506;   // the tab control
constexpr int IDC_LAST = 507;    // a combo after the pages
constexpr int IDC_PAGE_EDIT = 601;
constexpr int IDC_PAGE_PUSH = 602;

// Row order is the expected Tab order. After SetUp the stops left are IDC_FIRST, IDC_PAGES and
// IDC_LAST: the label and the check box lack kTabStop, IDC_OFF is disabled and IDC_HIDDEN is
// hidden.
const ControlTemplate kOrderControls[] = {
    {IDC_FIRST, ControlKind::Edit, u"", 5, 5, 60, 12, kTabStop},
    {IDC_LABEL, ControlKind::Static, u"标签", 70, 5, 30, 8},
    {IDC_OFF, ControlKind::Edit, u"", 5, 20, 60, 12, kTabStop | kDisabled},
    {IDC_HIDDEN, ControlKind::PushButton, u"隐藏", 70, 20, 40, 14, kTabStop},
    {IDC_NOSTOP, ControlKind::CheckBox, u"非停靠", 5, 35, 50, 10},
    {IDC_PAGES, ControlKind::Tab, u"", 5, 50, 140, 60, kTabStop},
    {IDC_LAST, ControlKind::ComboDropList, u"", 5, 115, 60, 40, kTabStop, kItems},
};
const DialogTemplate kOrderTemplate = {500, 150, 135, 9, u"顺序", kDlgPopup, kOrderControls};

const ControlTemplate kPageControls[] = {
    {IDC_PAGE_EDIT, ControlKind::Edit, u"", 2, 2, 50, 12, kTabStop},
    {IDC_LABEL, ControlKind::Static, u"页", 60, 2, 20, 8},
    {IDC_PAGE_PUSH, ControlKind::PushButton, u"发送", 85, 2, 40, 14, kTabStop},
};
// Both pages are made from this template, so their controls share ids and can be told apart only
// by the owning page.
const DialogTemplate kPageTemplate = {600, 130, 30, 9, u"", kDlgChild, kPageControls};

class TabOrderTest : public ::testing::Test {
 protected:
  // The order matters: the dialog must exist before tabs can attach to its widget, and tabs must
  // be attached before it can be the parent of the pages.
  void SetUp() override {
    qvtest::App();
    ASSERT_TRUE(dialog.Create());
    tabs.Attach(dialog.GetDlgItem(IDC_PAGES)->GetWidget(), IDC_PAGES);
    tabs.InsertItem(0, u"一");
    tabs.InsertItem(1, u"二");
    shownPage.Create(&tabs);
    hiddenPage.Create(&tabs);
    shownPage.MoveWindow(1, 25, 130, 30);
    hiddenPage.MoveWindow(1, 25, 130, 30);
    // Only this page is shown. The other has the same place and the same controls, so a walk that
    // ignored visibility would visit its stops too.
    shownPage.ShowWindow(SW_SHOW);
    dialog.GetDlgItem(IDC_HIDDEN)->ShowWindow(SW_HIDE);
    QWidget* window = dialog.GetWidget();
    window->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, and Walk
    // sends its keys to that widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override { dialog.DestroyWindow(); }

  QWidget* Item(const CDialog& owner, int id) { return owner.GetDlgItem(id)->GetWidget(); }
  // The focus lands on the tab bar inside the tab control and not on the control's own widget, so
  // the expected lists name the strip.
  QWidget* Strip() {
    return static_cast<detail::TabControlWidget*>(Item(dialog, IDC_PAGES))->Strip();
  }
  // The focus after each of `count` presses of Tab (or Shift+Tab).
  std::vector<QWidget*> Walk(int count, bool forward) {
    std::vector<QWidget*> seen;
    // Each key goes to the widget that has the focus at that moment. A press that moves nothing
    // shows up as the same widget twice.
    for (int i = 0; i < count; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
      seen.push_back(QApplication::focusWidget());
    }
    return seen;
  }

  CDialog dialog{kOrderTemplate};
  CDialog shownPage{kPageTemplate};
  CDialog hiddenPage{kPageTemplate};
  CTabCtrl tabs;
};

// There are five stops, so five presses come back to IDC_FIRST and prove the wrap. The backward
// walk starts from there, and its first step wraps to IDC_LAST.
TEST_F(TabOrderTest, TabVisitsTheShownStopsInTemplateOrder) {
  EXPECT_EQ(QApplication::focusWidget(), Item(dialog, IDC_FIRST)) << "the first tab stop";
  const std::vector<QWidget*> cycle = {Strip(), Item(shownPage, IDC_PAGE_EDIT),
                                       Item(shownPage, IDC_PAGE_PUSH), Item(dialog, IDC_LAST),
                                       Item(dialog, IDC_FIRST)};
  EXPECT_EQ(Walk(5, true), cycle);
  const std::vector<QWidget*> back = {Item(dialog, IDC_LAST), Item(shownPage, IDC_PAGE_PUSH),
                                      Item(shownPage, IDC_PAGE_EDIT), Strip(),
                                      Item(dialog, IDC_FIRST)};
  EXPECT_EQ(Walk(5, false), back);
}

// The check box stands between IDC_OFF and IDC_PAGES in the template. The search goes on from that
// place and not from the last stop visited, so one Tab reaches the strip.
TEST_F(TabOrderTest, TabFromAClickedNonStopGoesToTheNextStop) {
  QWidget* box = Item(dialog, IDC_NOSTOP);
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), box);
  EXPECT_EQ(Walk(1, true), std::vector<QWidget*>{Strip()});
}

// The focus stays on IDC_FIRST while the stops change. Two more stops join the five, so seven
// presses make a full round, and the page stops are now those of hiddenPage.
TEST_F(TabOrderTest, StopsChangeWithWhatTheCodeShowsAndEnables) {
  dialog.GetDlgItem(IDC_OFF)->EnableWindow(TRUE);
  dialog.GetDlgItem(IDC_HIDDEN)->ShowWindow(SW_SHOW);
  shownPage.ShowWindow(SW_HIDE);
  hiddenPage.ShowWindow(SW_SHOW);
  const std::vector<QWidget*> cycle = {
      Item(dialog, IDC_OFF),           Item(dialog, IDC_HIDDEN),        Strip(),
      Item(hiddenPage, IDC_PAGE_EDIT), Item(hiddenPage, IDC_PAGE_PUSH), Item(dialog, IDC_LAST),
      Item(dialog, IDC_FIRST)};
  EXPECT_EQ(Walk(7, true), cycle);
}

// The owned window's edit is a tab stop as well. If it were taken into the dialog's order, Tab
// from IDC_LAST could reach it instead of wrapping to IDC_FIRST.
TEST_F(TabOrderTest, AWindowOwnedByTheDialogKeepsItsOwnOrder) {
  static const ControlTemplate kBoxControls[] = {
      {IDC_FIRST, ControlKind::Edit, u"", 5, 5, 60, 12, kTabStop},
  };
  static const DialogTemplate kBox = {510, 80, 30, 9, u"附属", kDlgPopup, kBoxControls};
  CDialog owned(kBox);
  ASSERT_TRUE(owned.Create(&dialog));
  QWidget* window = dialog.GetWidget();
  // Creating the owned window may have taken the activation, and the focus set below counts only
  // in the active window.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Item(dialog, IDC_LAST)->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Walk(1, true), std::vector<QWidget*>{Item(dialog, IDC_FIRST)});
  owned.DestroyWindow();
}

// No key is pressed here. Disabling the last stop must itself pass the focus on, and the next stop
// after the last is the first.
TEST_F(TabOrderTest, DisablingTheFocusedStopMovesTheFocusOn) {
  QWidget* last = Item(dialog, IDC_LAST);
  last->setFocus(Qt::TabFocusReason);
  dialog.GetDlgItem(IDC_LAST)->EnableWindow(FALSE);
  EXPECT_EQ(QApplication::focusWidget(), Item(dialog, IDC_FIRST));
}

}  // namespace
