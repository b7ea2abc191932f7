#include "platform/gui/multi_line_edit.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <utility>

#include "platform/gui/controls.h"

namespace platform::detail {

MultiLineEdit::MultiLineEdit(QWidget* parent, bool wantReturn)
    : QPlainTextEdit(parent), m_bWantReturn(wantReturn) {
  m_frame.setSingleShot(true);
  m_frame.setInterval(kFrameMs);
  m_frame.setTimerType(Qt::PreciseTimer);
  connect(&m_frame, &QTimer::timeout, this, [this] { FlushPending(); });
  // Edits of the user's (typing, pasting, cutting) change the count in ways
  // appends do not: it is made again when next asked for.
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
    if (!m_bOwnChange) m_bCountValid = false;
  });
}

void MultiLineEdit::AppendAtEnd(const QString& text) {
  m_bFedByAppends = true;
  if (text.isEmpty()) return;
  m_pending += text;
  if (m_bCountValid) m_count.Append(text);
  ScheduleFlush();
}

void MultiLineEdit::SetText(const QString& text) {
  if (!m_bFedByAppends) {
    setPlainText(text);
    return;
  }
  m_pending = text;
  m_bReplaceAll = true;
  if (m_bCountValid) m_count.Reset(text);
  ScheduleFlush();
}

QString MultiLineEdit::Text() {
  FlushPending();
  return DocumentText();
}

int MultiLineEdit::WrappedLineCount() {
  if (!m_bCountValid) {
    m_count.SetWrapping(document()->defaultFont(), document()->defaultTextOption(),
                        lineWrapMode() == NoWrap ? 0 : LineWidth());
    m_count.Reset(m_bReplaceAll ? m_pending : DocumentText() + m_pending);
    m_bCountValid = true;
  }
  return m_count.Lines();
}

void MultiLineEdit::FlushPending() {
  m_frame.stop();
  // A change of the document notifies others (input methods, accessibility),
  // who may come back here before it is done: what waits is taken first.
  if (m_bOwnChange || (!m_bReplaceAll && m_pending.isEmpty())) return;
  const QString text = std::exchange(m_pending, QString());
  const bool replaceAll = std::exchange(m_bReplaceAll, false);
  m_bOwnChange = true;
  QTextDocument* doc = document();
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  // The edit's own caret at the end follows text inserted there, which
  // spares moving it (and all that a caret move updates) at every frame.
  QTextCursor caret = textCursor();
  const bool caretAtEnd = !caret.hasSelection() && caret.atEnd();
  QTextCursor cursor(doc);
  if (replaceAll) {
    cursor.select(QTextCursor::Document);
  } else {
    cursor.movePosition(QTextCursor::End);
  }
  cursor.insertText(text);
  doc->setUndoRedoEnabled(undo);
  m_bOwnChange = false;
  if (!caretAtEnd || !textCursor().atEnd()) {
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
  }
  // With wrapped lines the caret at the end is in view exactly when the
  // last line is: the scroll bar's end, without measuring the lines above.
  if (lineWrapMode() == NoWrap) {
    ensureCursorVisible();
  } else {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  }
}

bool MultiLineEdit::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::FocusIn:
      FlushPending();  // the user acts on the text as it is
      break;
    default:
      break;
  }
  return QPlainTextEdit::event(event);
}

bool MultiLineEdit::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
      FlushPending();
      break;
    default:
      break;
  }
  return QPlainTextEdit::viewportEvent(event);
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event) {
  if (IsDialogReturn(event) && !m_bWantReturn && DefaultButtonOf(window()) != nullptr) {
    event->ignore();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  m_bCountValid = false;  // the lines wrap elsewhere now
}

void MultiLineEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) m_bCountValid = false;
}

// The document's text with its paragraph and line separators as '\n'.
QString MultiLineEdit::DocumentText() const {
  QString text = document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  return text;
}

// The width the document lays its lines out in: the viewport less the
// document's margin on both sides.
qreal MultiLineEdit::LineWidth() const {
  return viewport()->width() - 2 * document()->documentMargin();
}

void MultiLineEdit::ScheduleFlush() {
  if (!m_frame.isActive()) m_frame.start();
}

QPlainTextEdit* FlushedTextArea(QWidget* widget) {
  if (auto* edit = qobject_cast<MultiLineEdit*>(widget)) {
    edit->FlushPending();
    return edit;
  }
  return qobject_cast<QPlainTextEdit*>(widget);
}

}  // namespace platform::detail
