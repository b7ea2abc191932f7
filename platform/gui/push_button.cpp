// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/push_button.h"

#include <QKeyEvent>

namespace platform::detail {

// Turns an unmodified Return or keypad Enter on a focused button into a click, leaves other keys
// to Qt, and finds a dialog's default button by the flag each button got at construction.
void PushButton::keyPressEvent(QKeyEvent* event) {
  if (IsDialogReturn(event)) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

bool IsDialogReturn(const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Keypad keys carry KeypadModifier themselves, so Enter is compared with that bit masked off;
  // Ctrl+Enter still fails.
  return (event->key() == Qt::Key_Return && mods == Qt::NoModifier) ||
         (event->key() == Qt::Key_Enter && (mods & ~Qt::KeypadModifier) == Qt::NoModifier);
}

QPushButton* DefaultButtonOf(QWidget* surface) {
  if (surface == nullptr) return nullptr;
  for (QPushButton* button : surface->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
    const auto* mine = dynamic_cast<const PushButton*>(button);
    if (mine != nullptr && mine->IsTemplateDefault()) return button;
  }
  return nullptr;
}

}  // namespace platform::detail
