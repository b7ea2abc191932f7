// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/control_labels.h"

#include <algorithm>

namespace platform {

namespace {

// Finds the caption that names each control, from the template's data alone. FindControlLabels
// asks the label table first, then the control's own text, then the positions of nearby static
// texts, and stops at the first hit. Its results are indexes into dialog.controls, not control
// ids, so they hold only for that same template.
bool IsLabel(const ControlTemplate& c) {
  return c.kind == ControlKind::Static && !c.text.empty();
}

bool HasOwnCaption(const ControlTemplate& c) {
  switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::Static:
      return !c.text.empty();
    default:
      return false;
  }
}

int TableLabel(const DialogTemplate& dialog, int controlId) {
  // Several controls may share -1, so it cannot pick one out in the table.
  if (controlId == -1) return kNoLabel;
  for (const LabelFor& pair : dialog.labels) {
    if (pair.controlId != controlId) continue;
    // If no control has labelId, the search goes on with later pairs.
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
      if (dialog.controls[i].id == pair.labelId) return static_cast<int>(i);
    }
  }
  return kNoLabel;
}

// The nearest label at the left of control `at` on its first row.
int LabelAtLeft(const DialogTemplate& dialog, size_t at) {
  const ControlTemplate& control = dialog.controls[at];
  const int rowTop = control.y;
  const int rowBottom = control.y + std::min(control.cy, kLabelRowHeight);
  int best = kNoLabel;
  int bestRight = -1;
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    const ControlTemplate& label = dialog.controls[i];
    if (i == at || !IsLabel(label)) continue;
    const int right = label.x + label.cx;
    const int middle2 = 2 * label.y + label.cy;  // twice the vertical middle
    // Comparing doubled values keeps the half: y 10 and cy 9 give 29 for a middle of 14.5.
    const bool onRow = middle2 >= 2 * rowTop && middle2 <= 2 * rowBottom;
    const bool beside = right <= control.x && control.x - right <= kMaxLabelGap;
    // Strictly greater, so among equal right edges the first in template order wins.
    if (onRow && beside && right > bestRight) {
      best = static_cast<int>(i);
      bestRight = right;
    }
  }
  return best;
}

}  // namespace

std::vector<int> FindControlLabels(const DialogTemplate& dialog) {
  std::vector<int> labels(dialog.controls.size(), kNoLabel);
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    const ControlTemplate& c = dialog.controls[i];
    if (c.kind == ControlKind::EtchedLine || c.kind == ControlKind::Icon) continue;
    if (const int fromTable = TableLabel(dialog, c.id); fromTable != kNoLabel) {
      labels[i] = fromTable;
    } else if (HasOwnCaption(c)) {
      labels[i] = static_cast<int>(i);
    } else if (c.kind == ControlKind::Edit || c.kind == ControlKind::ComboDropList) {
      labels[i] = LabelAtLeft(dialog, i);
      // Only the direct predecessor counts here, at whatever distance it stands.
      if (labels[i] == kNoLabel && i > 0 && IsLabel(dialog.controls[i - 1])) {
        labels[i] = static_cast<int>(i - 1);
      }
    }
  }
  return labels;
}

}  // namespace platform
