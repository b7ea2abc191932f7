// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/resizable_page.h"

#include "layout/dialog_layout.h"

namespace layout {

// Reruns the page's anchor layout on its size events; the layout stays idle until the page
// registers a table.
void CResizablePage::OnSize(platform::UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  m_layout.OnSize();
}

void CResizablePage::RegisterLayout(std::span<const AnchorRow> table) {
  RegisterDialog(m_layout, *this, table);
}

}  // namespace layout
