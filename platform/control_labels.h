// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which caption names each control of a dialog template, so that screen
// readers and UI automation find every control by the name a sighted user
// reads beside it. The dialog layer gives the widgets these names.
#include <vector>

#include "platform/dialog_template.h"

namespace platform {

inline constexpr int kNoLabel = -1;
// Farthest a label's right edge may stand from its control, in dialog units.
inline constexpr int kMaxLabelGap = 10;
// Height of the first row of a control, where a label beside it stands.
inline constexpr int kLabelRowHeight = 14;

// For each control of `dialog`, in template order, the index of the control
// whose caption names it, by the first of these rules that applies:
//  1. the template's label table names a label for it;
//  2. it has a caption of its own (buttons, check boxes, static texts);
//  3. an edit or combo box: the nearest static text at its left on its first
//     row, at most kMaxLabelGap away; else the static text right before it in
//     the template.
// kNoLabel when none applies, and always for etched rules (separators have
// no name) and icons (the dialog layer names them after the application).
std::vector<int> FindControlLabels(const DialogTemplate& dialog);

}  // namespace platform
