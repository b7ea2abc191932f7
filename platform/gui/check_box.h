// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog layer's check box. Its accessible interface gives an assistive
// tool the box's one action, toggling, and runs it as a click: the mark
// changes and the dialog hears BN_CLICKED, as from the mouse or Space. (Qt's
// own interface toggles the mark alone, which leaves a box whose handler
// starts something, logging or timed sending, marked but idle.)
#include <QAccessibleWidget>
#include <QCheckBox>

namespace platform::detail {

class CheckBox : public QCheckBox {
  Q_OBJECT

 public:
  CheckBox(const QString& text, QWidget* parent);
};

class CheckBoxAccessible : public QAccessibleWidget {
 public:
  explicit CheckBoxAccessible(CheckBox* box);

  // Makes the interface the one Qt gives for every CheckBox.
  static void Install();

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

 private:
  CheckBox* Box() const;
};

}  // namespace platform::detail
