// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h): its
// size handler, which moves the controls by the main window's anchor table
// and fits the four pages into the tab control, and its minimum size.
#include "app/quilvane_dlg.h"
#include "layout/dialog_layout.h"

using namespace platform;

void CQuilvaneDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  m_layout.OnSize();
  if (m_lineStrip) m_lineStrip->Place();
  if (g_bPagesReady != 1) return;
  const CRect page = layout::PageRectangle(m_tabPages);
  for (CDialog* pageDialog : Pages()) pageDialog->MoveWindow(page, TRUE);
}

void CQuilvaneDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  // The window cannot be made smaller than it opened.
  lpMMI->ptMinTrackSize.x = m_rcInitial.Width();
  lpMMI->ptMinTrackSize.y = m_rcInitial.Height();
  CDialog::OnGetMinMaxInfo(lpMMI);
}
