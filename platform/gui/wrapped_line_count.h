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
  int Lines() const { return m_nClosedLines + m_nTailLinesBefore + 1; }

 private:
  struct Measure {
    int lines;          // lines the tail takes
    int lastLineStart;  // where its last line starts within the tail
  };
  void AppendToParagraph(QStringView piece, bool endsParagraph);
  Measure MeasureTail(QStringView tail) const;
  Measure MeasureWithTextLayout(QStringView text) const;
  bool FitsOneLine(QStringView tail) const;
  bool MeasureHexWords(QStringView tail, Measure& result) const;

  QFont m_font;
  QTextOption m_option;
  qreal m_lineWidth = 0;
  std::unique_ptr<CharAdvances> m_advances;

  int m_nClosedLines = 0;      // lines of every paragraph before the last
  QString m_paragraph;         // the last paragraph
  qsizetype m_tailStart = 0;   // where its last line starts
  int m_nTailLinesBefore = 0;  // its lines before that one
};

}  // namespace platform
