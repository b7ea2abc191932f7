// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/multi_line_edit_accessible.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "platform/gui/multi_line_edit.h"

namespace platform::detail {

namespace {

// Answers what assistive tools ask about a MultiLineEdit and carries out the changes they request.
// CreateFor hands Qt an interface for such an edit once Install has registered it. Calls that
// touch the text or caret go through Flushed, and those that need a range turn their offsets into
// a cursor through CursorAt. Offsets are document positions, with a paragraph break counting as
// one. Nothing is cached here, so each answer reflects the document at the time of the call.
QAccessibleInterface* CreateFor(const QString& className, QObject* object) {
  // Qt asks again with each base class name up the chain, so only the call bearing this exact name
  // is answered; nullptr leaves the others to other factories.
  if (className == QLatin1String(MultiLineEdit::staticMetaObject.className())) {
    if (auto* edit = qobject_cast<MultiLineEdit*>(object)) return new MultiLineEditAccessible(edit);
  }
  return nullptr;
}

}  // namespace

MultiLineEditAccessible::MultiLineEditAccessible(MultiLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

void MultiLineEditAccessible::Install() {
  static const bool installed = [] {
    QAccessible::installFactory(&CreateFor);
    return true;
  }();
  (void)installed;
}

// The cast rests on the constructor, which takes nothing but a MultiLineEdit. Pieces must be
// joined as well as waiting text handed over: each cut is a block end in the document and would
// shift every later offset by one.
MultiLineEdit* MultiLineEditAccessible::Flushed() const {
  auto* edit = static_cast<MultiLineEdit*>(widget());
  edit->FlushWhole();
  return edit;
}

// `start` becomes the anchor and `end` the caret, so a backward range stays backward. Clamping
// matters because QTextCursor ignores a position out of range and stays where it was. With five
// characters, (2, 99) selects 2 to 5 and (-3, 1) selects 0 to 1.
QTextCursor MultiLineEditAccessible::CursorAt(int start, int end) const {
  QTextCursor cursor(Flushed()->document());
  const int last = characterCount();
  cursor.setPosition(std::clamp(start, 0, last));
  cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
  return cursor;
}

void* MultiLineEditAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The interface bases lie at different addresses within the object, so the cast to the exact
  // base must come before the pointer turns into void*.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MultiLineEditAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  const auto* edit = static_cast<const MultiLineEdit*>(widget());
  state.readOnly = edit->isReadOnly();
  state.editable = !edit->isReadOnly();
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

QString MultiLineEditAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return Flushed()->document()->toPlainText();
  return QAccessibleWidget::text(t);
}

void MultiLineEditAccessible::setText(QAccessible::Text t, const QString& text) {
  if (t != QAccessible::Value || Flushed()->isReadOnly()) return;
  // The flush comes first so that no waiting append ends up behind the new text.
  Flushed()->setPlainText(text);
}

void MultiLineEditAccessible::selection(int selectionIndex, int* startOffset,
                                        int* endOffset) const {
  *startOffset = *endOffset = 0;
  const QTextCursor cursor = Flushed()->textCursor();
  // Without a selection, or for an index other than 0, both offsets stay 0.
  if (selectionIndex != 0 || !cursor.hasSelection()) return;
  *startOffset = cursor.selectionStart();
  *endOffset = cursor.selectionEnd();
}

int MultiLineEditAccessible::selectionCount() const {
  return Flushed()->textCursor().hasSelection() ? 1 : 0;
}

// The edit has a single selection, so adding one replaces what was selected.
void MultiLineEditAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void MultiLineEditAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  QTextCursor cursor = Flushed()->textCursor();
  cursor.clearSelection();
  // textCursor() gives a copy; the edit changes only when the cursor is set back.
  Flushed()->setTextCursor(cursor);
}

void MultiLineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  Flushed()->setTextCursor(CursorAt(startOffset, endOffset));
}

int MultiLineEditAccessible::cursorPosition() const {
  return Flushed()->textCursor().position();
}

void MultiLineEditAccessible::setCursorPosition(int position) {
  Flushed()->setTextCursor(CursorAt(position, position));
}

QString MultiLineEditAccessible::text(int startOffset, int endOffset) const {
  // toPlainText turns each paragraph separator into one '\n', so string indexes equal cursor
  // positions: in "hello", offsets 1 to 4 give mid(1, 3), "ell".
  return Flushed()->document()->toPlainText().mid(startOffset, endOffset - startOffset);
}

// An empty document still counts its separator, so this gives 0 for it; the result is also the
// last valid caret position.
int MultiLineEditAccessible::characterCount() const {
  return Flushed()->document()->characterCount() - 1;  // less the closing paragraph separator
}

QRect MultiLineEditAccessible::characterRect(int offset) const {
  MultiLineEdit* edit = Flushed();
  const QTextCursor at = CursorAt(offset, offset);
  QRect box = edit->cursorRect(at);
  const QString next = text(offset, offset + 1);
  // cursorRect gives the narrow caret box, so the width comes from the character after it; at the
  // end of the text there is none and 1 pixel is used.
  box.setWidth(next.isEmpty() ? 1 : edit->fontMetrics().horizontalAdvance(next));
  return QRect(edit->viewport()->mapToGlobal(box.topLeft()), box.size());
}

int MultiLineEditAccessible::offsetAtPoint(const QPoint& point) const {
  MultiLineEdit* edit = Flushed();
  const QPoint inViewport = edit->viewport()->mapFromGlobal(point);
  // cursorForPosition gives the nearest position even for a point outside, so such points must be
  // turned away first.
  if (!edit->viewport()->rect().contains(inViewport)) return -1;
  return edit->cursorForPosition(inViewport).position();
}

// The edit's scroll bar counts laid-out lines: the line that holds
// `startIndex` goes to the top, as far as the bar reaches.
void MultiLineEditAccessible::scrollToSubstring(int startIndex, int) {
  MultiLineEdit* edit = Flushed();
  const QTextBlock target = edit->document()->findBlock(startIndex);
  if (!target.isValid()) return;
  int line = 0;
  for (QTextBlock block = edit->document()->begin(); block != target; block = block.next()) {
    // A block that reports no lines still counts as one.
    line += std::max(1, block.lineCount());
  }
  if (const QTextLayout* layout = target.layout()) {
    const QTextLine inBlock = layout->lineForTextPosition(startIndex - target.position());
    // Line numbers within a block start at 0. After blocks of 3 and 1 lines, an offset in the
    // second wrapped line of the next block gives 3 + 1 + 1 = 5.
    if (inBlock.isValid()) line += inBlock.lineNumber();
  }
  edit->verticalScrollBar()->setValue(line);
}

QString MultiLineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // One plain font all through: a single run without attributes.
  (void)offset;
  *startOffset = 0;
  *endOffset = characterCount();
  return QString();
}

void MultiLineEditAccessible::deleteText(int startOffset, int endOffset) {
  replaceText(startOffset, endOffset, QString());
}

void MultiLineEditAccessible::insertText(int offset, const QString& text) {
  // Equal offsets select nothing, so nothing is removed.
  replaceText(offset, offset, text);
}

void MultiLineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  // A cursor edits the document directly, past the widget's read-only setting, so it has to be
  // checked here; deleteText and insertText rely on this too.
  if (Flushed()->isReadOnly()) return;
  QTextCursor cursor = CursorAt(startOffset, endOffset);
  // insertText removes the selected range first: replacing 2 to 4 of "abcdef" with "X" gives
  // "abXef".
  cursor.insertText(text);
}

}  // namespace platform::detail
