// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/multi_line_edit.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gui/assistive_tools.h"
#include "platform/gui/frame_clock.h"
#include "platform/gui/multi_line_edit_accessible.h"
#include "platform/gui/push_button.h"

namespace platform::detail {

bool (*MultiLineEdit::s_assistiveToolListens)() = &AssistiveToolEnabled;

namespace {

// The user state of a document block that ends in a cut: the text goes on in
// the next block without a line break. Others keep Qt's -1.
constexpr int kEndsInCut = 1;

// Whether bidirectional rules apply to `text`: they are resolved over the
// whole paragraph, so such a paragraph is not cut.
bool HasBidiText(QStringView text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    switch (c.direction()) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
      case QChar::DirLRE:
      case QChar::DirLRO:
      case QChar::DirLRI:
      case QChar::DirFSI:
      case QChar::DirPDF:
      case QChar::DirPDI:
        return true;
      default:
        return false;
    }
  });
}

// The document's text form of a copy: the breaks as '\n', no-break spaces
// as spaces.
void AsCopiedText(QString& text) {
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
    if (c == QChar::Nbsp) c = u' ';
  }
}

}  // namespace

// The find box: Return and Shift+Return search, Escape closes.
class MultiLineEdit::FindBoxEdit : public QLineEdit {
 public:
  explicit FindBoxEdit(MultiLineEdit* edit) : QLineEdit(edit), m_edit(edit) {
    setPlaceholderText(u"查找 (回车: 下一个, Shift+回车: 上一个)"_qs);
    setAccessibleName(u"查找"_qs);
    setClearButtonEnabled(true);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      m_edit->FindNext(event->modifiers() & Qt::ShiftModifier);
    } else if (event->key() == Qt::Key_Escape) {
      m_edit->CloseFindBox();
    } else {
      QLineEdit::keyPressEvent(event);
      return;
    }
    event->accept();
  }
  // Return and Escape are the box's own, not the dialog's default and
  // cancel buttons'.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return true;
      }
    }
    return QLineEdit::event(event);
  }

 private:
  MultiLineEdit* m_edit;
};

MultiLineEdit::MultiLineEdit(QWidget* parent, bool wantReturn)
    : QPlainTextEdit(parent), m_bWantReturn(wantReturn) {
  MultiLineEditAccessible::Install();
  m_document.setSingleShot(true);
  m_document.setInterval(kDocumentMs);
  connect(&m_document, &QTimer::timeout, this, [this] { FlushPending(); });
  // Scrolling shows the document's own lines: it gets the text first.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { FlushPending(); });
  // Edits of the user's (typing, pasting, cutting) change the count in ways
  // appends do not: it is made again when next asked for.
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
    if (!m_bOwnChange) m_bCountValid = false;
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowFromScrollBar(); });
}

void MultiLineEdit::SetHistoryLines(int lines) {
  m_nHistoryLines = std::max(lines, 0);
  m_count.KeepLineStartsOf(m_nHistoryLines + 1);
  if (m_nHistoryLines == 0 && !m_bFollowing && FindBox() == nullptr) {
    m_bFollowing = true;
    ScheduleFlush();
  }
  if (m_nHistoryLines > 0) TrimHistory();
}

// Drops the oldest lines beyond the kept ones: from the count and the
// counted text at once, from the document at its next turn.
void MultiLineEdit::TrimHistory() {
  const int lines = WrappedLineCount();
  if (lines <= m_nHistoryLines) return;
  const qsizetype dropped = m_count.DropFrontLines(lines - m_nHistoryLines);
  m_nTextSkip += dropped;
  m_nFrontDrop += dropped;
  ScheduleFlush();
}

// Frames draw only the last lines, so the counted text is kept from the
// start of the last m_nTailLines lines on: a long history is held once, by
// the document. The text moves only when the part let go is at least as
// long as the part kept, so an append costs the same with any history.
void MultiLineEdit::TrimTextTail() {
  constexpr qsizetype kWorthMoving = qsizetype{128} * 1024;  // characters
  if (m_text.size() < kWorthMoving) return;
  const std::vector<qsizetype> starts = m_count.LastLineStarts(m_nTailLines);
  if (starts.empty()) return;
  const qsizetype keepFrom = starts.front() + m_nTextSkip;
  if (keepFrom <= 0 || keepFrom < m_text.size() / 2) return;
  m_text.remove(0, keepFrom);
  m_nTextSkip -= keepFrom;
}

// The user moved the view: away from the end it stays where it is, back at
// the end (the scroll bar's end, or the caret at the end of the text and in
// view, as Ctrl+End leaves it) it follows the text again.
void MultiLineEdit::FollowFromScrollBar() {
  if (m_bScrolling || m_bOwnChange || m_nHistoryLines == 0 || FindBox() != nullptr) return;
  const QScrollBar* bar = verticalScrollBar();
  const QTextCursor caret = textCursor();
  const bool caretAtEndInView =
      caret.atEnd() && !caret.hasSelection() && viewport()->rect().intersects(cursorRect());
  m_bFollowing = bar->value() >= bar->maximum() || caretAtEndInView;
}

void MultiLineEdit::AppendAtEnd(const QString& text) {
  m_bFedByAppends = true;
  if (text.isEmpty()) return;
  m_pending += text;
  const qsizetype lineFeeds = text.count(u'\n');
  m_nLineFeedsAppended += lineFeeds;
  if (m_bCountValid) {
    m_text += text;
    m_count.Append(text);
  }
  m_nLinesSinceFrame += static_cast<int>(lineFeeds);
  if (m_nHistoryLines > 0) TrimHistory();
  if (m_bCountValid) TrimTextTail();
  ScheduleFlush();
}

void MultiLineEdit::SetText(const QString& text) {
  if (!m_bFedByAppends) {
    setPlainText(text);
    m_nCuts = 0;
    return;
  }
  m_pending = text;
  m_bReplaceAll = true;
  m_nFrontDrop = 0;
  m_nLineFeedsAppended = text.count(u'\n');
  if (m_bCountValid) {
    m_text = text;
    m_nTextSkip = 0;
    m_count.Reset(text);
  }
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
    // Dropped lines still in the document leave it at its next turn.
    m_text = (m_bReplaceAll ? m_pending : DocumentText() + m_pending).mid(m_nFrontDrop);
    m_nTextSkip = 0;
    m_count.Reset(m_text);
    m_bCountValid = true;
    TrimTextTail();
  }
  return m_count.Lines();
}

void MultiLineEdit::FlushPending() {
  FrameClock::Cancel(this);
  m_document.stop();
  // A change of the document notifies others (input methods, accessibility),
  // who may come back here before it is done: what waits is taken first.
  if (m_bOwnChange || (!m_bReplaceAll && m_pending.isEmpty() && m_nFrontDrop == 0)) return;
  QString text = std::exchange(m_pending, QString());
  const bool replaceAll = std::exchange(m_bReplaceAll, false);
  if (replaceAll) {
    m_nLineFeedsFlushed = 0;
    m_lastFlushed = QChar();
  }
  GroupLines(text);
  const qsizetype frontDrop = std::exchange(m_nFrontDrop, 0);
  const bool follow = m_bFollowing;
  const QScrollBar* bar = verticalScrollBar();
  const int viewAt = bar->value();
  m_bOwnChange = true;
  m_bScrolling = true;
  QTextDocument* doc = document();
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  // The edit's own caret at the end follows text inserted there, which
  // spares moving it (and all that a caret move updates) at every frame.
  QTextCursor caret = textCursor();
  const bool caretAtEnd = !caret.hasSelection() && caret.atEnd();
  QTextCursor cursor(doc);
  // One change for the document's layout, and no caret places measured on
  // the way.
  cursor.beginEditBlock();
  if (replaceAll) {
    cursor.select(QTextCursor::Document);
  } else {
    cursor.movePosition(QTextCursor::End);
  }
  const int insertedAt = cursor.selectionStart();
  cursor.insertText(text);
  if (replaceAll) {
    doc->firstBlock().setUserState(-1);
    m_nCuts = 0;
  }
  // After a join every paragraph is cut again, else the new text's.
  CutLongParagraphs(std::exchange(m_bJoined, false) ? doc->firstBlock()
                                                    : doc->findBlock(insertedAt));
  cursor.endEditBlock();
  int linesDropped = 0;
  if (frontDrop > 0) {
    QTextCursor front(doc);
    const int end = std::min(DocumentPosition(frontDrop), std::max(0, doc->characterCount() - 1));
    linesDropped = LineNumberAt(end);
    // The first block keeps its own user state and takes the end of the
    // block the drop ends in.
    const QTextBlock last = doc->findBlock(end);
    const int ending = last.userState();
    for (QTextBlock b = doc->firstBlock(); b.isValid() && b != last; b = b.next()) {
      if (b.userState() == kEndsInCut) --m_nCuts;
    }
    front.setPosition(end, QTextCursor::KeepAnchor);
    front.removeSelectedText();
    doc->firstBlock().setUserState(ending);
  }
  doc->setUndoRedoEnabled(undo);
  m_bOwnChange = false;
  if (!follow) {
    // The view keeps its lines, the caret and selection theirs.
    verticalScrollBar()->setValue(std::max(0, viewAt - linesDropped));
    m_bScrolling = false;
    return;
  }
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
  m_bScrolling = false;
}

void MultiLineEdit::FlushWhole() {
  FlushPending();
  JoinPieces();
}

// The document lays out a paragraph whole at every change of it (each
// append, each drop of its oldest lines) and measures the caret's place in
// it: a line without a line feed would cost every turn its whole length. So
// blocks from `block` on that are longer than kPieceLength are cut where a
// wrapped line starts, into blocks of kPieceLength / 2 or more. Each piece
// lays out as its part of the paragraph did (a wrapped line starts at the
// left edge either way), and a block that ends in a cut is marked
// (kEndsInCut): text, copies and dropped positions read the paragraph as
// one. Not where lines do not wrap at the edit's width, a tab or line
// separator ends the line before (Qt gives a paragraph ending in one more
// line), bidirectional text is in the paragraph, or an assistive tool in
// use follows the document; nor within the last lines of a block that a
// view can show: the top line of a view scrolled to the end never begins a
// piece, which Qt would show without the sliver of the line above it that
// it shows inside a paragraph, and frames draw.
void MultiLineEdit::CutLongParagraphs(QTextBlock block) {
  if (lineWrapMode() != WidgetWidth || s_assistiveToolListens()) return;
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  m_cutWidth = LineWidth();
  m_cutFont = document()->defaultFont();
  m_nCutRows = RowsShownAtMost();
  for (; block.isValid(); block = block.next()) {
    if (block.length() <= kPieceLength) continue;
    const QString text = block.text();
    if (HasBidiText(text)) continue;
    // Lines laid out before this change are stale until the change ends.
    block.layout()->clearLayout();
    layout->blockBoundingRect(block);  // lays it out
    const QTextLayout* lines = block.layout();
    std::vector<int> cuts;
    int pieceStart = 0;
    for (int i = 1; i < lines->lineCount() - m_nCutRows; ++i) {
      const int start = lines->lineAt(i).textStart();
      const QChar before = text[start - 1];
      if (start - pieceStart < kPieceLength / 2 || before == u'\t' ||
          before == QChar::LineSeparator) {
        continue;
      }
      cuts.push_back(start);
      pieceStart = start;
    }
    if (cuts.empty()) continue;
    // From the last cut back, so that the blocks a cut makes are short.
    const int ending = block.userState();
    for (auto at = cuts.rbegin(); at != cuts.rend(); ++at) {
      QTextCursor cut(document());
      cut.setPosition(block.position() + *at);
      cut.insertBlock();
      cut.block().setUserState(at == cuts.rbegin() ? ending : kEndsInCut);
    }
    block.setUserState(kEndsInCut);
    m_nCuts += static_cast<int>(cuts.size());
  }
}

// The document's paragraphs whole again: for readers of the document outside
// this class, for the user's edits and for finding.
void MultiLineEdit::JoinPieces() {
  if (m_nCuts == 0) return;
  QTextDocument* doc = document();
  const bool undo = doc->isUndoRedoEnabled();
  const int viewAt = verticalScrollBar()->value();
  m_bOwnChange = true;
  m_bScrolling = true;
  doc->setUndoRedoEnabled(false);
  QTextCursor join(doc);
  join.beginEditBlock();
  for (QTextBlock b = doc->lastBlock(); b.isValid(); b = b.previous()) {
    if (b.userState() != kEndsInCut) continue;
    const int ending = b.next().userState();
    join.setPosition(b.position() + b.length() - 1);
    join.deleteChar();
    b.setUserState(ending);
  }
  join.endEditBlock();
  doc->setUndoRedoEnabled(undo);
  m_nCuts = 0;
  m_bJoined = true;
  m_bOwnChange = false;
  // The lines stay the same: so does the view.
  verticalScrollBar()->setValue(m_bFollowing ? verticalScrollBar()->maximum() : viewAt);
  m_bScrolling = false;
}

// The most lines the viewport shows, and one more above and below: lines
// are at least as high as the font.
int MultiLineEdit::RowsShownAtMost() const {
  const QFontMetricsF font(document()->defaultFont());
  const qreal lowest = std::max<qreal>(1, std::ceil(font.ascent() + font.descent()));
  return static_cast<int>(std::max(0, viewport()->height()) / lowest) + 2;
}

// After the lines wrap elsewhere (a new width or font) the cuts no longer
// fall where lines start, and in a taller view they may reach its top: the
// paragraphs are joined and cut again.
void MultiLineEdit::RecutIfWrapChanged() {
  if (!m_bFedByAppends || (LineWidth() == m_cutWidth && document()->defaultFont() == m_cutFont &&
                           RowsShownAtMost() <= m_nCutRows)) {
    return;
  }
  JoinPieces();
  QTextDocument* doc = document();
  const bool undo = doc->isUndoRedoEnabled();
  m_bOwnChange = true;
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  CutLongParagraphs(doc->firstBlock());
  m_bJoined = false;
  cursor.endEditBlock();
  doc->setUndoRedoEnabled(undo);
  m_bOwnChange = false;
}

// The document position of position `joined` of the text as read (cuts
// taking no place); at a cut, the start of the block after it.
int MultiLineEdit::DocumentPosition(qsizetype joined) const {
  if (m_nCuts == 0) return static_cast<int>(joined);
  for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
    const qsizetype length = b.length() - (b.userState() == kEndsInCut ? 1 : 0);
    if (joined < length || !b.next().isValid()) return b.position() + static_cast<int>(joined);
    joined -= length;
  }
  return static_cast<int>(joined);
}

// While history is kept, line feeds join kLinesPerBlock lines into one
// paragraph of the document (the others become line separators, which the
// edit lays out, copies and reads as breaks too): a paragraph costs the
// document about 200 bytes besides its text. Which line feeds break a
// paragraph follows from their number since the text was last set, so a
// frame can tell without the document (BreaksParagraph).
void MultiLineEdit::GroupLines(QString& text) {
  QChar before = m_lastFlushed;
  for (QChar& c : text) {
    if (c == u'\n' && !BreaksParagraph(m_nLineFeedsFlushed++, before)) c = QChar::LineSeparator;
    before = c;
  }
  if (!text.isEmpty()) m_lastFlushed = text.back();
}

// A line separator after a tab that reaches the edge would begin a line of
// its own: such a line feed stays a paragraph break.
bool MultiLineEdit::BreaksParagraph(qint64 lineFeed, QChar before) const {
  return m_nHistoryLines == 0 || lineFeed % kLinesPerBlock == kLinesPerBlock - 1 || before == u'\t';
}

// The edit's line (the scroll bar's unit) that document position `at` is on.
int MultiLineEdit::LineNumberAt(int at) const {
  const QTextBlock block = document()->findBlock(at);
  int line = block.firstLineNumber();
  const QTextLayout* layout = block.layout();
  if (layout != nullptr && layout->lineCount() > 0) {
    line += layout->lineForTextPosition(at - block.position()).lineNumber();
  }
  return line;
}

bool MultiLineEdit::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      FlushPending();  // the user acts on the text as it is
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->text().isEmpty() || key->matches(QKeySequence::Paste) ||
          key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
          key->matches(QKeySequence::Redo)) {
        JoinEditedPieces();
      }
      break;
    }
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
      FlushPending();
      JoinEditedPieces();
      break;
    case QEvent::ShortcutOverride:
    case QEvent::FocusIn:
      FlushPending();
      break;
    default:
      break;
  }
  return QPlainTextEdit::event(event);
}

bool MultiLineEdit::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:  // a drag that moves text, a middle-button paste
    case QEvent::Drop:
    case QEvent::ContextMenu:
      FlushPending();
      JoinEditedPieces();
      break;
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      FlushPending();
      break;
    default:
      break;
  }
  const bool handled = QPlainTextEdit::viewportEvent(event);
  if (event->type() == QEvent::Wheel) FollowFromScrollBar();
  return handled;
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Find)) {
    ShowFindBox();
    return;
  }
  if (IsDialogReturn(event) && !m_bWantReturn && DefaultButtonOf(window()) != nullptr) {
    event->ignore();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
  // Keys move the view without the scroll bar's signals.
  FollowFromScrollBar();
}

void MultiLineEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  if (m_findBox != nullptr) PlaceFindBox();
  m_bCountValid = false;  // the lines wrap elsewhere now
  RecutIfWrapChanged();
}

void MultiLineEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    m_bCountValid = false;
    RecutIfWrapChanged();
  }
}

// An edit of the user's may take out or put in a block break: the pieces
// are joined first, so that every break it leaves is a line's.
void MultiLineEdit::JoinEditedPieces() {
  if (!isReadOnly()) JoinPieces();
}

// The document's text with its paragraph and line separators as '\n', and
// nothing for its cuts.
QString MultiLineEdit::DocumentText() const {
  QString text;
  if (m_nCuts == 0) {
    text = document()->toRawText();
  } else {
    text.reserve(document()->characterCount());
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
      text += b.text();
      if (b.next().isValid() && b.userState() != kEndsInCut) text += u'\n';
    }
  }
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

// While more lines come between two frames than the edit shows, every frame
// replaces all it shows: those frames come at the slower whole-view pace.
void MultiLineEdit::ScheduleFlush() {
  const int shownLines = viewport()->height() / std::max(1, fontMetrics().lineSpacing());
  const FrameClock::Pace pace =
      m_nLinesSinceFrame > shownLines ? FrameClock::Pace::kWholeView : FrameClock::Pace::kNext;
  FrameClock::Request(
      this, [this] { OnFrame(); }, pace);
  if (!m_document.isActive()) m_document.start();
}

void MultiLineEdit::OnFrame() {
  m_nLinesSinceFrame = 0;
  if (DrawsWaitingText()) {
    viewport()->update();
  } else {
    FlushPending();
  }
}

// Only the plain case: the caret at the end with nothing selected or being
// composed, lines wrapped at the edit's width, and no assistive tool in use
// that follows the document as it changes. Accessibility that is merely
// active (an AT-SPI bus with no one using it) does not count: what reads the
// edit through its accessible interface finds the document brought up to
// date first.
bool MultiLineEdit::DrawsWaitingText() {
  if (m_pending.isEmpty() && !m_bReplaceAll) return false;
  if (!m_bFollowing) return false;
  if (lineWrapMode() != WidgetWidth || s_assistiveToolListens()) return false;
  const QTextCursor caret = textCursor();
  if (caret.hasSelection() || !caret.block().layout()->preeditAreaText().isEmpty()) return false;
  return true;
}

void MultiLineEdit::paintEvent(QPaintEvent* event) {
  if (!DrawsWaitingText()) {
    QPlainTextEdit::paintEvent(event);
    return;
  }
  const std::vector<ShownLine> lines = WaitingTextLines();
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const qreal x = document()->documentMargin();
  for (const ShownLine& line : lines) {
    m_glyphs.Draw(painter, QPointF(x, line.y + line.ascent), line.text);
  }
  if (hasFocus() && !lines.empty()) {
    const ShownLine& last = lines.back();
    const qreal caretX = x + m_glyphs.Width(last.text);
    painter.fillRect(QRectF(caretX, last.y, cursorWidth(), last.height),
                     palette().color(QPalette::Text));
  }
}

// The lines at the end of the text that fill the viewport, placed as the
// edit places them when scrolled to its end: as many whole lines as fit
// below the top margin, each as high as its fonts reach (in whole pixels);
// unscrolled, the first keeps the margin; scrolled to the first line of a
// paragraph, that line is at the top; scrolled to a line inside one, the
// edit puts the bottom of the line before it (the height of its text, cut
// to whole pixels) at the top, so a sliver of that line shows.
std::vector<MultiLineEdit::ShownLine> MultiLineEdit::WaitingTextLines() {
  const int total = WrappedLineCount();
  m_glyphs.SetFont(document()->defaultFont());
  const qreal margin = document()->documentMargin();
  const qreal room = viewport()->height() - margin - 1;
  struct Line {
    qsizetype start;
    qsizetype end;
    GlyphRowPainter::Extent extent;
    qreal height;
  };
  std::vector<Line> lines;  // from the last one up
  qreal used = 0;
  // Enough line starts to fill the viewport with lines of the font's own
  // height, the lowest a line can be, and one more.
  const GlyphRowPainter::Extent font = m_glyphs.LineExtent({});
  const qreal lowest = std::max<qreal>(1, std::ceil(font.ascent + font.descent));
  const int wanted = static_cast<int>(std::max<qreal>(0, room) / lowest) + 2;
  m_nTailLines = std::max(kMinTailLines, 2 * wanted);
  const std::vector<qsizetype> starts = m_count.LastLineStarts(std::min(total, wanted));
  // Positions below are m_text's.
  qsizetype end = m_text.size();
  for (auto countedStart = starts.rbegin(); countedStart != starts.rend(); ++countedStart) {
    const qsizetype start = *countedStart + m_nTextSkip;
    if (start < 0) break;  // let go before the view grew this tall
    QStringView text = QStringView(m_text).mid(start, end - start);
    if (text.endsWith(u'\n')) text.chop(1);
    const GlyphRowPainter::Extent extent = m_glyphs.LineExtent(text);
    const qreal height = std::ceil(extent.ascent + extent.descent);
    lines.push_back({start, start + text.size(), extent, height});
    end = start;
    used += height;
    if (used > room && lines.size() > 1) break;
  }
  if (lines.empty()) return {};
  // Unscrolled only when every line is here and fits.
  qreal y = used <= room && lines.size() == static_cast<size_t>(total) ? margin : 0;
  if (used > room && lines.size() > 1) {
    const Line above = lines.back();  // the line that did not fit
    lines.pop_back();
    bool insideParagraph = above.end < m_text.size();
    if (insideParagraph && m_text[above.end] == u'\n') {
      const qint64 after = QStringView(m_text).mid(above.end + 1).count(u'\n');
      const QChar before = above.end > 0 ? m_text[above.end - 1] : QChar();
      insideParagraph = !BreaksParagraph(m_nLineFeedsAppended - 1 - after, before);
    }
    if (insideParagraph) {
      y = above.height - std::floor(above.extent.ascent + above.extent.descent) - above.height;
      lines.push_back(above);
    }
  }
  std::vector<ShownLine> shown;
  shown.reserve(lines.size());
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    shown.push_back(
        {y, m_text.mid(line->start, line->end - line->start), line->extent.ascent, line->height});
    y += line->height;
  }
  return shown;
}

std::vector<MultiLineEdit::ShownLine> MultiLineEdit::ShownLines() {
  if (DrawsWaitingText()) return WaitingTextLines();
  return DocumentLines();
}

std::vector<MultiLineEdit::ShownLine> MultiLineEdit::DocumentLines() const {
  std::vector<ShownLine> lines;
  const QPointF offset = contentOffset();
  const qreal bottom = viewport()->height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(offset);
    if (box.top() > bottom) break;
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const qreal y = box.top() + line.y();
      if (y + line.height() <= 0 || y >= bottom) continue;
      QString shown = text.mid(line.textStart(), line.textLength());
      if (shown.endsWith(QChar::LineSeparator)) shown.chop(1);
      lines.push_back({y, shown, line.ascent(), line.height()});
    }
  }
  return lines;
}

void MultiLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (!m_menuItems) {
    QPlainTextEdit::contextMenuEvent(event);
    return;
  }
  QMenu* menu = createStandardContextMenu(event->pos());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuItem& item : m_menuItems()) {
    if (item.text.isEmpty()) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(item.text);
    // As a dialog's menu draws its items: a mark where one is checked, no
    // empty box beside the others.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    connect(action, &QAction::triggered, this, [chosen = item.chosen] { chosen(); });
  }
  menu->popup(event->globalPos());
}

// A copy reads cut paragraphs whole, as the text does.
QMimeData* MultiLineEdit::createMimeDataFromSelection() const {
  if (m_nCuts == 0) return QPlainTextEdit::createMimeDataFromSelection();
  const QTextCursor selection = textCursor();
  const int from = selection.selectionStart();
  const int to = selection.selectionEnd();
  bool cut = false;
  for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    cut = cut || (b.userState() == kEndsInCut && b.position() + b.length() - 1 < to);
  }
  if (!cut) return QPlainTextEdit::createMimeDataFromSelection();
  QString text;
  for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    const int start = std::max(from, b.position());
    const int end = std::min(to, b.position() + b.length() - 1);
    text += b.text().mid(start - b.position(), end - start);
    if (end < to && b.userState() != kEndsInCut) text += u'\n';
  }
  AsCopiedText(text);
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

QWidget* MultiLineEdit::FindBox() const {
  return m_findBox != nullptr && m_findBox->isVisible() ? m_findBox : nullptr;
}

void MultiLineEdit::ShowFindBox() {
  FlushWhole();
  if (m_findBox == nullptr) m_findBox = new FindBoxEdit(this);
  m_bFollowing = false;
  PlaceFindBox();
  m_findBox->show();
  m_findBox->raise();
  m_findBox->setFocus();
  m_findBox->selectAll();
}

void MultiLineEdit::PlaceFindBox() {
  const QRect area = viewport()->geometry();
  const int width = std::min(area.width(), std::max(area.width() / 2, 240));
  const int height = m_findBox->sizeHint().height();
  m_findBox->setGeometry(area.right() + 1 - width, area.top(), width, height);
}

void MultiLineEdit::FindNext(bool backward) {
  FlushWhole();  // a hit may span a cut
  const QString wanted = m_findBox->text();
  if (wanted.isEmpty()) return;
  const QTextDocument::FindFlags flags =
      backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  m_bScrolling = true;
  if (!find(wanted, flags)) {
    // Round the end: from the other end of the text.
    const QTextCursor hit =
        document()->find(wanted, backward ? document()->characterCount() - 1 : 0, flags);
    if (!hit.isNull()) setTextCursor(hit);
  }
  m_bScrolling = false;
}

void MultiLineEdit::CloseFindBox() {
  m_findBox->hide();
  setFocus();
  m_bFollowing = true;
  QTextCursor end = textCursor();
  end.movePosition(QTextCursor::End);
  m_bScrolling = true;
  setTextCursor(end);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  m_bScrolling = false;
}

QPlainTextEdit* FlushedTextArea(QWidget* widget) {
  if (auto* edit = qobject_cast<MultiLineEdit*>(widget)) {
    edit->FlushWhole();
    return edit;
  }
  return qobject_cast<QPlainTextEdit*>(widget);
}

}  // namespace platform::detail
