// SPDX-License-Identifier: GPL-3.0-or-later
// The four pages resized with the main window: the tab control keeps its
// height and follows the width, so the pages widen, and each page moves its
// controls by its own anchor table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

class PageLayoutTest : public ::testing::Test {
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
  }
  void TearDown() override {
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
  }

  static CRect Rect(CDialog& page, int id) {
    CRect r;
    page.GetDlgItem(id)->GetWindowRect(&r);
    page.ScreenToClient(&r);
    return r;
  }
  void ResizeBy(int dx, int dy) {
    dlg->GetWidget()->resize(opened.width() + dx, opened.height() + dy);
    QApplication::processEvents();
  }

  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
  QSize opened;
};

TEST_F(PageLayoutTest, EachPageMovesItsControlsByItsTable) {
  struct Case {
    const char* name;
    CDialog& page;
    int id;
    int dx, dw;  // for a window 300 pixels wider: the page is 300 pixels wider
  } const cases[] = {
      {"single send: the message widens", dlg->m_pageSingle, res::tab1::IDC_EDIT_SENDTEXT, 0, 300},
      {"single send: the send button stays at the right", dlg->m_pageSingle,
       res::tab1::IDC_BTN_SEND, 300, 0},
      {"single send: the prefix help stays at the right", dlg->m_pageSingle,
       res::tab1::IDC_STATIC_INSERTHELP, 300, 0},
      {"multi send: the page buttons stay at the right", dlg->m_pageMulti,
       res::tab2::IDC_MULTI_NEXT, 300, 0},
      {"multi send: the right edits reach the right edge", dlg->m_pageMulti,
       res::tab2::IDC_MULTI_CMD9, -1, -1},
      {"DGUS: the content widens", dlg->m_pageDgus, res::tab3::IDC_EDIT_DGUS_CONTENT, 0, 300},
      {"DGUS: the send button stays at the right", dlg->m_pageDgus, res::tab3::IDC_BTN_DGUS_SEND,
       300, 0},
      {"help: the text widens and keeps its height", dlg->m_pageHelp, res::help::IDC_EDIT_HELPTEXT,
       0, 300},
  };
  std::vector<CRect> before;
  for (const Case& c : cases) before.push_back(Rect(c.page, c.id));
  const int pageWidth = dlg->m_pageSingle.GetWidget()->width();
  ResizeBy(300, 200);
  ASSERT_EQ(dlg->m_pageSingle.GetWidget()->width(), pageWidth + 300);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const CRect now = Rect(c.page, c.id);
    EXPECT_EQ(now.top, before[i].top) << "the pages keep their height";
    EXPECT_EQ(now.Height(), before[i].Height());
    if (c.dx < 0) {  // kept at the right edge, grown by the page's growth
      EXPECT_EQ(now.right, before[i].right + 300);
      continue;
    }
    EXPECT_EQ(now.left, before[i].left + c.dx);
    EXPECT_EQ(now.Width(), before[i].Width() + c.dw);
  }
  // The multi-send divider keeps its relative place: the left edits stretch
  // up to it, the right ones from it.
  const CRect divider = Rect(dlg->m_pageMulti, res::tab2::IDC_MULTI_DIVIDER);
  EXPECT_GT(divider.left, Rect(dlg->m_pageMulti, res::tab2::IDC_MULTI_CMD0).left);
  EXPECT_LT(divider.left, Rect(dlg->m_pageMulti, res::tab2::IDC_MULTI_CMD5).left);
}

TEST_F(PageLayoutTest, HiddenPagesAreLaidOutAndNothingCollapsesAtTheOpeningSize) {
  ResizeBy(500, 300);
  ResizeBy(0, 0);
  for (CResizeLayout* layout : {&dlg->m_pageSingle.m_layout, &dlg->m_pageMulti.m_layout,
                                &dlg->m_pageDgus.m_layout, &dlg->m_pageHelp.m_layout}) {
    ASSERT_GT(layout->Count(), 0);
    for (int k = 0; k < layout->Count(); ++k) {
      EXPECT_EQ(layout->Result(k).overlapped, 0) << "control " << layout->Result(k).id;
    }
  }
}

}  // namespace
