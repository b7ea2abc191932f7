// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number of lines a plain-text edit shows when it wraps its text at its
// width: the count QTextLayout gives with the same font, text option and
// line width, kept up to date while text is appended at the end. An append
// measures the last paragraph from the start of its last line on, so its
// cost does not grow with the text already counted. Where the last lines
// start is kept too, for drawing the end of the text without a layout.
#include <QFont>
#include <QString>
#include <QTextOption>
#include <deque>
#include <memory>
#include <vector>

namespace platform {

class CharAdvances;

class WrappedLineCount {
 public:
  WrappedLineCount();
  ~WrappedLineCount();
  WrappedLineCount(const WrappedLineCount&) = delete;
  WrappedLineCount& operator=(const WrappedLineCount&) = delete;

  // The wrapping to follow: `lineWidth` is the width a line of text may take
  // (0 or less: lines never wrap). Forgets the text counted so far.
  void SetWrapping(const QFont& font, const QTextOption& option, qreal lineWidth);

  void Reset(const QString& text);   // counts `text` ('\n' ends a paragraph) anew
  void Append(const QString& text);  // counts `text` as appended at the end
  int Lines() const { return m_nClosedLines + m_nTailLinesBefore + 1; }
  // Where each of the last `count` lines starts in the counted text (fewer
  // when there are fewer lines or older ones were forgotten), in order.
  std::vector<qsizetype> LastLineStarts(int count) const;

  // Keeps the starts of at least `lines` lines (never fewer than
  // kKeptLineStarts), so that DropFrontLines may drop all but that many.
  void KeepLineStartsOf(int lines);
  // Forgets the first `lines` lines, which must leave at least one and no
  // more than the kept starts' worth, as if the text had begun after them:
  // the lines after them wrap as they did. Returns the characters dropped.
  qsizetype DropFrontLines(int lines);

  static constexpr int kKeptLineStarts = 1024;  // at least this many are kept

 private:
  // Where the lines of a measured text start within it: 0 first.
  using LineStarts = std::vector<qsizetype>;
  void AppendToParagraph(QStringView piece, bool endsParagraph);
  void MeasureTail(QStringView tail, LineStarts& starts) const;
  void MeasureWithTextLayout(QStringView text, LineStarts& starts) const;
  bool FitsOneLine(QStringView tail) const;
  bool MeasureHexWords(QStringView tail, LineStarts& starts) const;
  void KeepLineStarts(qsizetype base, const LineStarts& starts, size_t from);

  QFont m_font;
  QTextOption m_option;
  qreal m_lineWidth = 0;
  std::unique_ptr<CharAdvances> m_advances;

  int m_nClosedLines = 0;        // lines of every paragraph before the last
  QString m_paragraph;           // the last paragraph
  qsizetype m_paragraphCut = 0;  // its dropped characters still at its start
  qsizetype m_tailStart = 0;     // where its last line starts
  int m_nTailLinesBefore = 0;    // its lines before that one

  // Positions below count from the start of the text since Reset; the
  // counted text starts at m_origin, where the dropped lines end.
  qsizetype m_origin = 0;
  qsizetype m_nLength = 0;         // characters counted
  qsizetype m_paragraphStart = 0;  // where the last paragraph starts
  std::deque<qsizetype> m_starts;  // the last lines' starts, in order
  size_t m_nKeptStarts = kKeptLineStarts;
  LineStarts m_measured;  // scratch for one measure
};

}  // namespace platform
