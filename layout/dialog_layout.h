// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The anchoring layout on a real dialog of the dialog layer: registration of
// a dialog's table, and the page fitting of the main window.
#include <functional>
#include <span>

#include "layout/anchor.h"
#include "layout/resize_layout.h"
#include "platform/gui/dialog.h"

namespace layout {

// Registers `table` for the controls of `dialog` (see CResizeLayout::Register).
// `reservedBottom`, when given, tells how many pixels along the bottom of the
// client area belong to something of our own beside the controls (the line
// strip): the controls are laid out in the rest.
int RegisterDialog(CResizeLayout& layout, platform::CDialog& dialog,
                   std::span<const AnchorRow> table, std::function<int()> reservedBottom = {});

// The rectangle the pages take inside the tab control's client area: below
// the strip of tabs, inside its frame.
platform::CRect PageRectangle(const platform::CWnd& tabControl);

}  // namespace layout
