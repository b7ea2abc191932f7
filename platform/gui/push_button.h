// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog layer's push button and the dialog's default button: the key
// that presses it from anywhere in the dialog, and which button it is. Used
// by the controls that make buttons, by the edits that pass Return on, and
// by the dialog; it depends on none of them.
#include <QPushButton>

class QKeyEvent;

namespace platform::detail {

// Return or the keypad's Enter without modifiers: the key that presses buttons.
bool IsDialogReturn(const QKeyEvent* event);

// The dialog layer's push button: Return on it presses it, as Space does.
// The template's default button is also the one Return presses anywhere
// else in its dialog (see DefaultButtonOf).
class PushButton : public QPushButton {
 public:
  PushButton(const QString& text, QWidget* parent, bool isTemplateDefault)
      : QPushButton(text, parent), m_bTemplateDefault(isTemplateDefault) {
    // Qt's own default-button tracking would make the last focused button
    // the one Return presses from an edit; the dialog decides that instead.
    setAutoDefault(false);
    setDefault(isTemplateDefault);
  }
  bool IsTemplateDefault() const { return m_bTemplateDefault; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_bTemplateDefault;
};

// The button a template marks as its dialog's default, among the direct
// children of `surface` (a dialog's window); nullptr when it has none.
QPushButton* DefaultButtonOf(QWidget* surface);

}  // namespace platform::detail
