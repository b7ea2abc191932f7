// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the four tab pages share: an anchoring layout of their own and the
// resize handler that runs it. A page registers its table in OnInitDialog
// and binds WM_SIZE to OnSize first in its message map.
#include <span>

#include "layout/anchor.h"
#include "layout/resize_layout.h"
#include "platform/gui/dialog.h"

namespace layout {

class CResizablePage : public platform::CDialog {
 public:
  using CDialog::CDialog;

  CResizeLayout m_layout;

 protected:
  // The pages' shared size handler: default processing, then the layout.
  void OnSize(platform::UINT nType, int cx, int cy);
  // Registers the page's controls with its layout (after the base OnInitDialog).
  void RegisterLayout(std::span<const AnchorRow> table);
};

}  // namespace layout
