#pragma once
// The dialog layer's multi-line edit. Besides Return handling it can take
// text appended at a high rate: appends made between two screen frames
// reach the document together, once per frame, while the text and the
// wrapped line count the window code reads include them at once.
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/gui/wrapped_line_count.h"

namespace platform::detail {

class MultiLineEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  // `wantReturn`: Return breaks the line even where the dialog has a
  // default button to press.
  MultiLineEdit(QWidget* parent, bool wantReturn);

  // As putting the caret at the end, scrolling it into view and replacing
  // the (empty) selection there with `text` without undo.
  void AppendAtEnd(const QString& text);
  // The whole text; for an edit fed by AppendAtEnd this waits for the next
  // frame too, so emptying it many times a frame costs one change.
  void SetText(const QString& text);
  QString Text();          // '\n' breaks lines
  int WrappedLineCount();  // lines as the edit wraps them, at least 1
  // Hands what waits to the document now; every reader of the document
  // outside this class calls it first.
  void FlushPending();

  static constexpr int kFrameMs = 16;  // about one frame of a 60 Hz screen

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString DocumentText() const;
  qreal LineWidth() const;
  void ScheduleFlush();

  bool m_bWantReturn;
  bool m_bFedByAppends = false;  // AppendAtEnd used: SetText waits too
  QString m_pending;             // text for the end of the document
  bool m_bReplaceAll = false;    // the document's text goes first
  QTimer m_frame;
  platform::WrappedLineCount m_count;
  bool m_bCountValid = false;  // m_count matches document + pending
  bool m_bOwnChange = false;   // the document changes by our hand
};

// The edit behind `widget` with nothing waiting, or nullptr.
QPlainTextEdit* FlushedTextArea(QWidget* widget);

}  // namespace platform::detail
