// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What assistive tools read of a MultiLineEdit: the edit's text, caret and
// selection as the text interfaces give them, answered from a document that
// has taken the waiting text first, so that a reader finds all that was
// appended, however recently.
#include <QAccessibleWidget>

namespace platform::detail {

class MultiLineEdit;

class MultiLineEditAccessible : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
 public:
  explicit MultiLineEditAccessible(MultiLineEdit* edit);

  // Makes the interface the one Qt gives for every MultiLineEdit.
  static void Install();

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  // The edit, its document holding all of the text.
  MultiLineEdit* Flushed() const;
  QTextCursor CursorAt(int start, int end) const;
};

}  // namespace platform::detail
