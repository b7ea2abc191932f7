// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog layer's single-line edit. A read-only one that the program
// sets while the window is busy showing other changes (a counter going up
// with every batch received) shows its text at the same frame as those, not
// once per change; its text counts at once for whoever reads it.
#include <QLineEdit>

namespace platform::detail {

class SingleLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit SingleLineEdit(QWidget* parent) : QLineEdit(parent) {}

  void SetText(const QString& text);
  QString Text() const { return m_bWaiting ? m_waiting : text(); }

 private:
  void Show(const QString& text);

  QString m_waiting;  // the text for the next frame
  bool m_bWaiting = false;
};

}  // namespace platform::detail
