#pragma once
// The number of lines a plain-text edit shows when it wraps its text at its
// width: the count QTextLayout gives with the same font, text option and
// line width, kept up to date while text is appended at the end. An append
// measures the last paragraph from the start of its last line on, so its
// cost does not grow with the text already counted.
#include <QFont>
#include <QString>
#include <QTextOption>
#include <memory>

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
  int Lines() const { return m_nClosedLines + m_nTailLinesBefore + m_nTailLines; }

 private:
  struct Measure {
    int lines;          // lines the tail takes
    int lastLineStart;  // where its last line starts within the tail
  };
  void AppendToParagraph(const QString& piece);
  Measure MeasureTail() const;
  Measure MeasureWithTextLayout() const;
  bool FitsOneLine() const;
  bool MeasureHexWords(Measure& result) const;

  QFont m_font;
  QTextOption m_option;
  qreal m_lineWidth = 0;
  std::unique_ptr<CharAdvances> m_advances;

  int m_nClosedLines = 0;      // lines of every paragraph before the last
  int m_nTailLinesBefore = 0;  // lines of the last paragraph before its tail
  int m_nTailLines = 1;        // lines the tail takes
  QString m_tail;              // the last paragraph from its last line's start
};

}  // namespace platform
