// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The anchor tables of the five resizable dialogs: the main window and its
// four pages. Every control of each dialog's template has one row.
#include <span>

#include "layout/anchor.h"

namespace layout {

extern const std::span<const AnchorRow> kMainAnchors;  // 31 rows
extern const std::span<const AnchorRow> kTab1Anchors;  // 9 rows
extern const std::span<const AnchorRow> kTab2Anchors;  // 54 rows
extern const std::span<const AnchorRow> kTab3Anchors;  // 20 rows
extern const std::span<const AnchorRow> kHelpAnchors;  // 4 rows

}  // namespace layout
