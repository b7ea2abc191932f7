// SPDX-License-Identifier: GPL-3.0-or-later
// What the dialog layer draws: a tab in a combo item is a gap before the
// text, a single-line edit shows a text the program sets from its start, and
// a window's title is the text it sets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWindow>

#include "platform/gui/dialog_layer.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

// Shows one small template-built dialog and checks the Qt widgets behind its controls. The fixture
// makes a fresh dialog for each test; the tests change it through the platform handles, then read
// the widget directly or grab a picture of it and look for the first and last inked columns.
// Distances are compared with the width of a space in the widget's own font, so the limits scale
// with the font in use.
constexpr int IDC_PORTS = 701;
constexpr int IDC_NARROW = 702;
constexpr int IDC_TYPED = 703;

// The order matters: item 0 has no tab and is the baseline that the tabbed items are measured
// against.
constexpr std::u16string_view kTabbedItems[] = {u"COM1", u"\tCOM2", u"\tCOM3", u"\tCOM10"};

const ControlTemplate kLookControls[] = {
    {IDC_PORTS, ControlKind::ComboDropList, u"", 5, 5, 89, 30, kTabStop, kTabbedItems},
    {IDC_NARROW, ControlKind::Edit, u"", 5, 25, 60, 12, kReadOnly | kDisabled | kNoBorder},
    {IDC_TYPED, ControlKind::Edit, u"", 5, 40, 60, 12, kAutoHScroll | kTabStop},
};
const DialogTemplate kLookTemplate = {700, 120, 60, 9, u"外观", kDlgPopup, kLookControls};

class DialogLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    ASSERT_TRUE(dialog.Create());
    // The tests grab pixels and read the native window handle, so the dialog must be on screen
    // first. A failed ASSERT in SetUp skips the test body, but gtest still runs TearDown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.GetWidget()));
  }
  void TearDown() override { dialog.DestroyWindow(); }

  template <class W>
  W* Widget(int id) {
    // The cast gives null when the control is backed by another widget class, so W must match the
    // control's kind in kLookControls.
    return qobject_cast<W*>(dialog.GetDlgItem(id)->GetWidget());
  }
  int SpaceWidth(const QWidget* w) { return QFontMetrics(w->font()).horizontalAdvance(' '); }

  CDialog dialog{kLookTemplate};
};

// Where the opened list draws each item's text, in the list's pixels.
struct DrawnRow {
  // Pixel columns of the leftmost and rightmost ink. The tests require first to be at least 0
  // before they compare it with another row.
  int first, last;
};

std::vector<DrawnRow> DrawnRowsOfOpenList(QComboBox* combo, int rows) {
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  // The viewport is grabbed, not the whole view, because visualRect answers in viewport
  // coordinates. With the view's frame in the picture each rectangle would be shifted.
  const QImage image = view->viewport()->grab().toImage();
  std::vector<DrawnRow> drawn;
  for (int row = 0; row < rows; ++row) {
    const QRect rect = view->visualRect(combo->model()->index(row, 0));
    drawn.push_back({qvtest::FirstInkColumn(image, rect), qvtest::LastInkColumn(image, rect)});
  }
  combo->hidePopup();
  return drawn;
}

TEST_F(DialogLookTest, TabInAComboItemIsAGapBeforeTheText) {
  auto* combo = Widget<QComboBox>(IDC_PORTS);
  static_cast<CComboBox*>(dialog.GetDlgItem(IDC_PORTS))->SetCurSel(0);
  const std::vector<DrawnRow> rows = DrawnRowsOfOpenList(combo, 4);
  const int listWidth = combo->view()->viewport()->width();
  const int space = SpaceWidth(combo->view());
  ASSERT_GE(rows[0].first, 0) << "COM1 is drawn";
  for (int row = 1; row < 4; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_GE(rows[row].first, 0);
    // Both rows start at the same list edge, so the difference is the tab alone. With a space 4
    // pixels wide, a gap of 8 to 24 pixels passes.
    const int gap = rows[row].first - rows[0].first;
    EXPECT_GE(gap, 2 * space) << "a tab is a gap of a few spaces";
    EXPECT_LE(gap, 6 * space) << "a tab is no column far to the right";
    // In a list 200 pixels wide with a 4-pixel space, the last ink must lie left of column 108.
    EXPECT_LT(rows[row].last, listWidth / 2 + 2 * space) << "the whole name shows, left-aligned";
  }
  // The items keep their tab: the window code reads them as they are.
  EXPECT_EQ(combo->itemText(1), QStringLiteral("\tCOM2"));
}

TEST_F(DialogLookTest, ClosedComboShowsATabbedItemAfterTheSameGap) {
  auto* combo = Widget<QComboBox>(IDC_PORTS);
  auto* handle = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_PORTS));
  QStyleOptionComboBox option;
  option.initFrom(combo);
  // Only the text field is searched for ink, so the combo's frame and arrow don't count. Two
  // pixels are cut at the top and bottom to keep edge lines out too.
  const QRect field =
      combo->style()
          ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
          .adjusted(0, 2, 0, -2);
  // Each call changes the selection and leaves it changed, and the picture is taken after the
  // change.
  const auto firstInk = [&](int index) {
    handle->SetCurSel(index);
    return qvtest::FirstInkColumn(combo->grab().toImage(), field);
  };
  const int plain = firstInk(0);
  const int tabbed = firstInk(1);
  ASSERT_GE(plain, 0);
  ASSERT_GE(tabbed, 0);
  EXPECT_GE(tabbed - plain, 2 * SpaceWidth(combo));
  EXPECT_LE(tabbed - plain, 6 * SpaceWidth(combo));
  // Relies on firstInk(1) having been the last call, which left the second item selected. The text
  // still has its tab although a gap is drawn.
  EXPECT_EQ(handle->GetWindowText(), u"\tCOM2");
}

// The first character a single-line edit shows at its left.
int FirstVisibleCharacter(QLineEdit* edit) {
  edit->grab();  // the edit scrolls its text as it paints
  // Just inside the text area, past the edit's two-pixel text margin.
  return edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 3, edit->height() / 2));
}

TEST_F(DialogLookTest, EditShowsTheStartOfALongTextTheProgramSets) {
  auto* edit = Widget<QLineEdit>(IDC_NARROW);
  const CString longText = u"当前系统中有16个串口:   COM1; COM2; COM3; COM4; COM5; COM6; COM7; ";
  ASSERT_GT(QFontMetrics(edit->font()).horizontalAdvance(QString::fromStdU16String(longText)),
            edit->width())
      << "the text must be longer than the edit for this test";
  dialog.SetDlgItemText(IDC_NARROW, longText);
  // QLineEdit's own setText leaves the cursor at the end of the text, and painting would scroll
  // there; a result of 0 shows that the dialog layer brings the view back to the start.
  EXPECT_EQ(FirstVisibleCharacter(edit), 0);
  EXPECT_EQ(edit->text(), QString::fromStdU16String(longText));
}

TEST_F(DialogLookTest, TypingAtTheEndStillShowsWhatIsTyped) {
  auto* edit = Widget<QLineEdit>(IDC_TYPED);
  dialog.SetDlgItemText(IDC_TYPED, CString(60, u'a'));
  // Fixes the starting point: only because the view begins at 0 does a later value above 0 prove
  // that typing scrolled it.
  ASSERT_EQ(FirstVisibleCharacter(edit), 0);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "xyz");
  EXPECT_GT(FirstVisibleCharacter(edit), 0) << "the edit scrolled to the typed end";
  // 60 characters set by the program plus 3 typed ones put the cursor at 63.
  EXPECT_EQ(edit->cursorPosition(), 63);
}

TEST_F(DialogLookTest, TitleIsExactlyTheTextTheWindowSets) {
  const CString title = u"Quilvane （岚雀串口）v0.6, 更完美的串口助手工具";
  dialog.SetWindowText(title);
  QWidget* window = dialog.GetWidget();
  EXPECT_EQ(window->windowTitle(), QString::fromStdU16String(title));
  // The QWindow exists only once the native window has been created. Its title is checked as well
  // because it is the one Qt hands to the platform.
  ASSERT_NE(window->windowHandle(), nullptr);
  EXPECT_EQ(window->windowHandle()->title(), QString::fromStdU16String(title));
  EXPECT_EQ(dialog.GetWindowText(), title);
  // Nothing that a platform would append to the title.
  EXPECT_EQ(qvtest::OwnApplicationDisplayName(), QString());
}

}  // namespace
