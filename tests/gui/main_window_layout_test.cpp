// SPDX-License-Identifier: GPL-3.0-or-later
// The main window resized through real widgets: the controls follow the
// anchor table, the pages follow the tab control, and the window cannot be
// made smaller than it opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <map>
#include <memory>

#include "app/quilvane_dlg.h"
#include "layout/dialog_layout.h"
#include "res/resource_ids.h"
#include "res/templates.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;
using namespace res;

namespace {

class MainWindowLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = [] {
      return ListSerialPorts("/nonexistent-sysfs-tty", "COM1=/dev/null");
    };
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
    opened = dlg->GetWidget()->size();
    for (const ControlTemplate& c : kMainDialogTemplate.controls) initial[c.id] = Rect(c.id);
  }
  void TearDown() override {
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
  }

  CRect Rect(int id) {
    CRect r;
    dlg->GetDlgItem(id)->GetWindowRect(&r);
    dlg->ScreenToClient(&r);
    return r;
  }
  void ResizeBy(int dx, int dy) {
    dlg->GetWidget()->resize(opened.width() + dx, opened.height() + dy);
    QApplication::processEvents();
  }

  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
  QSize opened;
  std::map<int, CRect> initial;
};

CRect Moved(CRect r, int dx, int dy, int dw, int dh) {
  return {r.left + dx, r.top + dy, r.right + dx + dw, r.bottom + dy + dh};
}

TEST_F(MainWindowLayoutTest, ControlsFollowTheirAnchorsWhenTheWindowGrows) {
  ResizeBy(200, 150);
  struct Case {
    const char* name;
    int id;
    int dx, dy, dw, dh;
  } const cases[] = {
      {"receive area grows both ways", IDC_EDIT_RECV, 0, 0, 200, 150},
      {"tab control keeps its height at the bottom", IDC_TAB_PAGES, 0, 150, 200, 0},
      {"hint line widens at the bottom", IDC_EDIT_HINT, 0, 150, 200, 0},
      {"received counter stays", IDC_EDIT_RXCOUNT, 0, 0, 0, 0},
      {"sent counter follows the bottom", IDC_EDIT_TXCOUNT, 0, 150, 0, 0},
      {"port settings label follows the right edge", IDC_MAIN_LABEL_CONFIG, 200, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rect(c.id), Moved(initial[c.id], c.dx, c.dy, c.dw, c.dh));
  }
  // The port combos spread over the middle line's height, which grew by 150:
  // each keeps its size and moves down by its share of that height.
  const CRect line = initial[IDC_MAIN_LINE_VMIDDLE];
  for (int id : {IDC_COMBO_PORT, IDC_COMBO_PARITY, IDC_BTN_OPEN}) {
    SCOPED_TRACE(id);
    const CRect r = Rect(id);
    const int distance = initial[id].top - line.bottom;  // negative: above the line's end
    const int lineHeight = line.Height() + 150;
    EXPECT_EQ(r.top, line.bottom + 150 + distance * lineHeight / line.Height());
    EXPECT_EQ(r.left, initial[id].left + 200);
    EXPECT_EQ(r.Width(), initial[id].Width());
    EXPECT_EQ(r.Height(), initial[id].Height());
  }
  // The buttons above the receive area keep their places along its width.
  const CRect recv = initial[IDC_EDIT_RECV];
  const CRect clear = Rect(IDC_BTN_CLEAR);
  EXPECT_EQ(clear.left,
            recv.right + 200 +
                (initial[IDC_BTN_CLEAR].left - recv.right) * (recv.Width() + 200) / recv.Width());
}

TEST_F(MainWindowLayoutTest, BackAtTheOpeningSizeEveryControlIsWhereItWas) {
  ResizeBy(300, 200);
  ResizeBy(37, 11);
  ResizeBy(0, 0);
  for (const auto& [id, rect] : initial) {
    EXPECT_EQ(Rect(id), rect) << "control " << id;
  }
  // The template's controls touch but never overlap in pixels, so none is
  // collapsed at the size the window opened with.
  ASSERT_EQ(dlg->m_layout.Count(), 31);
  for (int k = 0; k < dlg->m_layout.Count(); ++k) {
    EXPECT_EQ(dlg->m_layout.Result(k).overlapped, 0) << "control " << dlg->m_layout.Result(k).id;
  }
}

TEST_F(MainWindowLayoutTest, PagesFollowTheTabControl) {
  ResizeBy(250, 120);
  const CRect page = layout::PageRectangle(*dlg->GetDlgItem(IDC_TAB_PAGES));
  for (CDialog* p :
       {static_cast<CDialog*>(&dlg->m_pageSingle), static_cast<CDialog*>(&dlg->m_pageMulti),
        static_cast<CDialog*>(&dlg->m_pageDgus), static_cast<CDialog*>(&dlg->m_pageHelp)}) {
    const QRect g = p->GetWidget()->geometry();
    EXPECT_EQ((CRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}), page);
  }
  EXPECT_EQ(page.Width(), initial[IDC_TAB_PAGES].Width() + 250 - 4);
}

TEST_F(MainWindowLayoutTest, TheWindowCannotBeMadeSmallerThanItOpened) {
  EXPECT_EQ(dlg->GetWidget()->minimumSize(), opened);
  dlg->GetWidget()->resize(opened.width() - 100, opened.height() - 100);
  QApplication::processEvents();
  EXPECT_GE(dlg->GetWidget()->width(), opened.width());
  EXPECT_GE(dlg->GetWidget()->height(), opened.height());
}

}  // namespace
