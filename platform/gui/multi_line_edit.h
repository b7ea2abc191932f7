// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog layer's multi-line edit. Besides Return handling it can take
// text appended at a high rate: the text and the wrapped line count that the
// window code reads include an append at once, and the screen shows it at
// the next frame. In the plain case (caret at the end, nothing selected or
// being composed, no assistive tool in use) frames draw the end of the text
// themselves from that count's line starts (GlyphRowPainter), and the
// document takes the text every kDocumentMs, or at once when the user, the
// program or an assistive tool (MultiLineEditAccessible) looks at it;
// otherwise the document takes it at the frame.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/gui/glyph_row_painter.h"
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
  // The whole text; for an edit fed by AppendAtEnd this waits as appends
  // do, so emptying it many times a frame costs one change.
  void SetText(const QString& text);
  QString Text();          // '\n' breaks lines
  int WrappedLineCount();  // lines as the edit wraps them, at least 1
  // Hands what waits to the document now.
  void FlushPending();
  // FlushPending, and every paragraph of the document whole again (see
  // CutLongParagraphs): every reader of the document outside this class
  // calls it first.
  void FlushWhole();

  // A line of text on the screen: `y` its top in the viewport, its
  // baseline `ascent` below that.
  struct ShownLine {
    qreal y;
    QString text;
    qreal ascent;
    qreal height;
  };
  // The lines a paint shows now (with text waiting: the drawn end of it).
  std::vector<ShownLine> ShownLines();
  // Whether frames draw the end of waiting text without the document.
  bool DrawsWaitingText();

  // Keeps at most `lines` wrapped lines, dropping the oldest whole lines as
  // appends bring new ones; 0 keeps them all. While it keeps lines, moving
  // the view away from the end of the text stops following the text (the
  // view and the selection stay where they are), and back at the end
  // follows again.
  void SetHistoryLines(int lines);
  // Whether appended text scrolls the view to the end.
  bool Following() const { return m_bFollowing; }

  // Items the context menu offers after the edit's own.
  struct MenuItem {
    QString text;  // empty: a separator
    bool checked = false;
    std::function<void()> chosen;
  };
  void SetMenuItems(std::function<std::vector<MenuItem>()> items) {
    m_menuItems = std::move(items);
  }

  // Ctrl+F: a find box over the edit. Return finds the next hit, Shift+Return
  // the one before (both go round the end), each selected and in view; the
  // view stops following the text while the box is open. Escape closes it
  // and follows again.
  void ShowFindBox();
  QWidget* FindBox() const;

  // Whether an assistive tool is in use (then the document follows every
  // frame); AssistiveToolEnabled unless a test says otherwise.
  static bool (*s_assistiveToolListens)();

  static constexpr int kDocumentMs = 250;    // the document's turn while text streams in
  static constexpr int kMinTailLines = 512;  // lines of text kept for drawing, at least
  static constexpr int kLinesPerBlock = 16;  // document paragraphs while history is kept
  // A paragraph longer than this is held by the document in pieces.
  static constexpr int kPieceLength = 4096;

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  class FindBoxEdit;
  void TrimHistory();
  void TrimTextTail();
  void GroupLines(QString& text);
  bool BreaksParagraph(qint64 lineFeed, QChar before) const;
  int LineNumberAt(int at) const;
  void FollowFromScrollBar();
  void FindNext(bool backward);
  void CloseFindBox();
  void PlaceFindBox();
  QString DocumentText() const;
  void CutLongParagraphs(QTextBlock block);
  void JoinPieces();
  void RecutIfWrapChanged();
  int RowsShownAtMost() const;
  void JoinEditedPieces();
  int DocumentPosition(qsizetype joined) const;
  qreal LineWidth() const;
  void ScheduleFlush();
  void OnFrame();
  // The lines at the end of the text that fill the viewport, drawn at the
  // places the edit puts them when scrolled to the end.
  std::vector<ShownLine> WaitingTextLines();
  std::vector<ShownLine> DocumentLines() const;

  bool m_bWantReturn;
  bool m_bFedByAppends = false;  // AppendAtEnd used: SetText waits too
  QString m_pending;             // text for the end of the document
  bool m_bReplaceAll = false;    // the document's text goes first
  QTimer m_document;             // the document's next turn
  platform::WrappedLineCount m_count;
  // The end of what m_count counted (document + pending): enough whole
  // lines for a frame to draw. Counted position p is m_text[p + m_nTextSkip];
  // m_nTextSkip is negative once older text has been let go.
  QString m_text;
  bool m_bCountValid = false;  // m_count and m_text match document + pending
  int m_nLinesSinceFrame = 0;  // line breaks appended since the last frame
  platform::GlyphRowPainter m_glyphs;
  bool m_bOwnChange = false;  // the document changes by our hand
  int m_nHistoryLines = 0;    // lines kept; 0: all
  qsizetype m_nTextSkip = 0;
  int m_nTailLines = kMinTailLines;  // lines m_text keeps at least
  qint64 m_nLineFeedsAppended = 0;   // since the text was last set
  qint64 m_nLineFeedsFlushed = 0;    // of those, handed to the document
  QChar m_lastFlushed;               // the last character handed to it
  qsizetype m_nFrontDrop = 0;        // dropped characters still at the start of the document
  int m_nCuts = 0;                   // document blocks that end in a cut, not a line break
  qreal m_cutWidth = -1;             // the line width and font the cuts were made at
  QFont m_cutFont;
  int m_nCutRows = 0;         // lines at the end of a block left uncut
  bool m_bJoined = false;     // pieces were joined: the next turn cuts them all again
  bool m_bFollowing = true;   // appends scroll to the end
  bool m_bScrolling = false;  // the view moves by our hand
  std::function<std::vector<MenuItem>()> m_menuItems;
  FindBoxEdit* m_findBox = nullptr;
};

// The edit behind `widget` with nothing waiting and its paragraphs whole,
// or nullptr.
QPlainTextEdit* FlushedTextArea(QWidget* widget);

}  // namespace platform::detail
