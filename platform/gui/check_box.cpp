// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/check_box.h"

#include <QAccessible>

namespace platform::detail {

namespace {

QAccessibleInterface* CreateFor(const QString& className, QObject* object) {
  if (className == QLatin1String(CheckBox::staticMetaObject.className())) {
    if (auto* box = qobject_cast<CheckBox*>(object)) return new CheckBoxAccessible(box);
  }
  return nullptr;
}

}  // namespace

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  CheckBoxAccessible::Install();
}

CheckBoxAccessible::CheckBoxAccessible(CheckBox* box)
    : QAccessibleWidget(box, QAccessible::CheckBox) {}

void CheckBoxAccessible::Install() {
  static const bool installed = [] {
    QAccessible::installFactory(&CreateFor);
    return true;
  }();
  (void)installed;
}

CheckBox* CheckBoxAccessible::Box() const {
  return static_cast<CheckBox*>(widget());
}

QString CheckBoxAccessible::text(QAccessible::Text t) const {
  QString text = QAccessibleWidget::text(t);
  // Without a name of its own the box is named by its caption, less the
  // mnemonic's mark.
  if (t != QAccessible::Name || !text.isEmpty()) return text;
  const QString caption = Box()->text();
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;  // "&&" is one '&'
    text += caption[i];
  }
  return text;
}

QAccessible::State CheckBoxAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.checkable = true;
  state.checked = Box()->isChecked();
  state.pressed = Box()->isDown();
  return state;
}

QStringList CheckBoxAccessible::actionNames() const {
  QStringList names;
  if (Box()->isEnabled()) names << toggleAction();
  return names + QAccessibleWidget::actionNames();
}

// Toggling, and pressing, which a tool may ask for too, are a click: the
// same signal as a click of the mouse, at once.
void CheckBoxAccessible::doAction(const QString& actionName) {
  if (actionName == toggleAction() || actionName == pressAction()) {
    if (Box()->isEnabled()) Box()->click();
    return;
  }
  QAccessibleWidget::doAction(actionName);
}

}  // namespace platform::detail
