// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a user sees and types it: the port list, the hint line,
// Return, the title and Tab, through real widgets and key presses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <memory>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;
using namespace res;

namespace {

// Checks what a user sees and what the keyboard does in the main window. SetUp creates and
// activates the window for every test, because focus and key presses depend on it being active.
// The helpers turn control ids into the widgets that take the focus, press Return on one of them,
// or record where repeated presses of Tab lead. Tests then compare the focus, the dialog's state
// or the painted pixels with what is expected.
class MainWindowUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    qvtest::SetPortMap(PortMap());
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
    QWidget* window = dlg->GetWidget();
    window->activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the keyboard tests would
    // have no starting point.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    // No null check is needed: dlg is set before the first assertion in SetUp, and TearDown runs
    // even when that assertion fails.
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    qvtest::SetPortMap("");
  }
  virtual std::string PortMap() { return "COM1=" + device.SlavePath(); }

  QWidget* Item(int id) { return dlg->GetDlgItem(id)->GetWidget(); }
  // The widget that shows the focus of control `id`: the tab control's strip
  // for the tab control.
  QWidget* Stop(int id) {
    if (id == IDC_TAB_PAGES) return static_cast<detail::TabControlWidget*>(Item(id))->Strip();
    return Item(id);
  }
  // The tab stops of the page shown (the single-send page), which follow the
  // tab control, in their template's order.
  void AppendPageStops(std::vector<QWidget*>& stops) {
    using namespace res::tab1;
    for (int id : {IDC_CHECK_HEXSEND, IDC_EDIT_SENDTEXT, IDC_CHECK_AUTOSEND, IDC_EDIT_PERIOD,
                   IDC_BTN_SEND, IDC_CHECK_INSERT, IDC_EDIT_INSERT}) {
      // These controls belong to the page's own dialog, so they are looked up there and not in the
      // main window.
      stops.push_back(dlg->m_pageSingle.GetDlgItem(id)->GetWidget());
    }
  }
  // The focus after each of `count` presses of Tab.
  std::vector<QWidget*> Walk(int count) {
    std::vector<QWidget*> seen;
    for (int i = 0; i < count; ++i) {
      // Each key goes to the widget that has the focus now, so every press continues from where
      // the last one led. The starting widget is not recorded, and a full circle therefore ends
      // with it.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen.push_back(QApplication::focusWidget());
    }
    return seen;
  }
  void PressReturnOn(int id) {
    QWidget* target = Stop(id);
    target->setFocus(Qt::TabFocusReason);
    // Shows that the control really accepts the focus; otherwise the key press would prove nothing
    // about it.
    ASSERT_EQ(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Return);
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
};

TEST_F(MainWindowUserTest, PortListShowsEveryNameFromTheLeft) {
  auto* combo = qobject_cast<QComboBox*>(Item(IDC_COMBO_PORT));
  // The list always has 255 rows, whatever is mapped: here a single port is.
  ASSERT_EQ(combo->count(), 255);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("COM1"));
  EXPECT_EQ(combo->itemText(254), QStringLiteral("\tCOM255")) << "the items keep their tab";
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  // The popup must be on screen before its rows have a layout to measure and pixels to grab.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  const QImage list = view->viewport()->grab().toImage();
  const auto rowRect = [&](int row) { return view->visualRect(combo->model()->index(row, 0)); };
  const int space = QFontMetrics(view->font()).horizontalAdvance(' ');
  // COM1 has no leading tab, so its first painted column is the baseline for the other rows. The
  // test stops here if that column was not found.
  const int com1 = qvtest::FirstInkColumn(list, rowRect(0));
  ASSERT_GE(com1, 0);
  // Covers COM2 to COM8. If a space is 4 pixels wide, each name must begin 8 to 24 pixels to the
  // right of COM1, and it must end in the left half of the list.
  for (int row = 1; row < 8; ++row) {
    SCOPED_TRACE("COM" + std::to_string(row + 1));
    const int first = qvtest::FirstInkColumn(list, rowRect(row));
    const int last = qvtest::LastInkColumn(list, rowRect(row));
    EXPECT_GE(first - com1, 2 * space) << "a gap of a few spaces before the name";
    EXPECT_LE(first - com1, 6 * space);
    EXPECT_LT(last, view->viewport()->width() / 2) << "the whole name shows at the left";
  }
  combo->hidePopup();
}

class SixteenPortsTest : public MainWindowUserTest {
 protected:
  // Names only: no test here opens these ports. A mapped path is listed
  // only where something stands at it, so they all name /dev/null.
  std::string PortMap() override {
    // COM1 keeps the terminal, and the loop appends the other fifteen names, each with its leading
    // semicolon.
    std::string map = "COM1=" + device.SlavePath();
    for (int n = 2; n <= 16; ++n) map += ";COM" + std::to_string(n) + "=/dev/null";
    return map;
  }
};

TEST_F(SixteenPortsTest, HintLineShowsItsStart) {
  auto* hint = qobject_cast<QLineEdit*>(Item(IDC_EDIT_HINT));
  const QString text = hint->text();
  ASSERT_TRUE(text.startsWith(QString::fromUtf8("当前系统中有16个串口:   COM1; COM2; ")));
  ASSERT_TRUE(text.endsWith(QStringLiteral("COM16; ")));
  // If the text fitted, its start would show in any case and the check below would prove nothing.
  ASSERT_GT(QFontMetrics(hint->font()).horizontalAdvance(text), hint->width())
      << "with 16 ports the hint is longer than its line";
  hint->grab();  // the edit places its text as it paints
  // The character just inside the left edge is the first one.
  EXPECT_EQ(hint->cursorPositionAt(QPoint(hint->contentsRect().left() + 3, hint->height() / 2)), 0);
}

TEST_F(MainWindowUserTest, ReturnOnAFocusedButtonPressesIt) {
  dlg->GetDlgItem(IDC_EDIT_RECV)->SetWindowText(u"earlier text");
  PressReturnOn(IDC_BTN_CLEAR);
  EXPECT_EQ(dlg->GetDlgItem(IDC_EDIT_RECV)->GetWindowText(), u"");
  PressReturnOn(IDC_BTN_OPEN);
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_TRUE(boxes.Texts().empty());
  // The second Return on the same button closes the port again, so both directions work from the
  // keyboard.
  PressReturnOn(IDC_BTN_OPEN);
  EXPECT_EQ(dlg->m_bPortOpen, 0);
}

TEST_F(MainWindowUserTest, ReturnElsewhereLeavesTheWindowAsItIs) {
  dlg->GetDlgItem(IDC_EDIT_RECV)->SetWindowText(u"kept");
  // Combos, check boxes and the tab strip do not act on Return themselves. The checks in the loop
  // would show Return reaching another control: Open through the port state, Clear through the
  // text.
  const int controls[] = {IDC_COMBO_PORT,    IDC_COMBO_BAUD, IDC_COMBO_PARITY,
                          IDC_CHECK_HEXDISP, IDC_CHECK_LOG,  IDC_TAB_PAGES};
  for (int id : controls) {
    SCOPED_TRACE("control " + std::to_string(id));
    PressReturnOn(id);
    EXPECT_TRUE(dlg->GetWidget()->isVisible()) << "Return ended the window";
    EXPECT_EQ(dlg->m_bPortOpen, 0);
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_CHECK_HEXDISP), 0u);
    EXPECT_EQ(dlg->GetDlgItem(IDC_EDIT_RECV)->GetWindowText(), u"kept");
  }
}

TEST_F(MainWindowUserTest, ReturnInTheReceiveAreaBreaksTheLine) {
  auto* area = qobject_cast<QPlainTextEdit*>(Item(IDC_EDIT_RECV));
  area->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(area, "ab");
  QTest::keyClick(area, Qt::Key_Return);
  QTest::keyClicks(area, "c");
  // GetWindowText gives the single line break as CR LF.
  EXPECT_EQ(dlg->GetDlgItem(IDC_EDIT_RECV)->GetWindowText(), u"ab\r\nc");
  EXPECT_TRUE(dlg->GetWidget()->isVisible());
}

TEST_F(MainWindowUserTest, TitleIsExactlyTheTextTheWindowSets) {
  const QString title = QString::fromUtf8("Quilvane （岚雀串口）v0.6, 更完美的串口助手工具");
  QWidget* window = dlg->GetWidget();
  EXPECT_EQ(window->windowTitle(), title);
  // The native window has a title of its own, which the next check compares, so its handle must
  // exist first.
  ASSERT_NE(window->windowHandle(), nullptr);
  EXPECT_EQ(window->windowHandle()->title(), title);
  // Nothing that a platform would append to the title.
  EXPECT_EQ(qvtest::OwnApplicationDisplayName(), QString());
}

TEST_F(MainWindowUserTest, TabVisitsTheTemplateStopsInOrder) {
  EXPECT_EQ(QApplication::focusWidget(), Stop(IDC_BTN_OPEN)) << "the first tab stop";
  const int order[] = {IDC_EDIT_RECV,      IDC_CHECK_HEXDISP,  IDC_BTN_PAUSE,    IDC_BTN_CLEAR,
                       IDC_CHECK_LOG,      IDC_BTN_LOGSET,     IDC_COMBO_PORT,   IDC_COMBO_BAUD,
                       IDC_COMBO_DATABITS, IDC_COMBO_STOPBITS, IDC_COMBO_PARITY, IDC_TAB_PAGES};
  std::vector<QWidget*> expected;
  // The circle has 20 stops: the 12 listed here, 7 on the page shown, and the Open button where it
  // began.
  for (int id : order) expected.push_back(Stop(id));
  AppendPageStops(expected);
  expected.push_back(Stop(IDC_BTN_OPEN));
  const std::vector<QWidget*> seen = Walk(static_cast<int>(expected.size()));
  EXPECT_EQ(seen, expected);
  for (QWidget* w : seen) {
    // The class name tells which widget failed, since the walk yields bare pointers.
    EXPECT_TRUE(w->isVisible() && w->isEnabled()) << w->metaObject()->className();
  }
}

TEST_F(MainWindowUserTest, TabPassesOverTheCombosWhileThePortIsOpen) {
  QTest::mouseClick(qobject_cast<QAbstractButton*>(Item(IDC_BTN_OPEN)), Qt::LeftButton);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  // Sets a known starting point after the mouse click, so that the walk begins just before the
  // receive area.
  Stop(IDC_BTN_OPEN)->setFocus(Qt::TabFocusReason);
  // The five port combos are missing because opening the port disables them, which leaves 7 stops
  // here and 15 in the whole circle.
  const int order[] = {IDC_EDIT_RECV, IDC_CHECK_HEXDISP, IDC_BTN_PAUSE, IDC_BTN_CLEAR,
                       IDC_CHECK_LOG, IDC_BTN_LOGSET,    IDC_TAB_PAGES};
  std::vector<QWidget*> expected;
  for (int id : order) expected.push_back(Stop(id));
  AppendPageStops(expected);
  expected.push_back(Stop(IDC_BTN_OPEN));
  EXPECT_EQ(Walk(static_cast<int>(expected.size())), expected);
}

}  // namespace
