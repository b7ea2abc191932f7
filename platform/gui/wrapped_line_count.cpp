// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/wrapped_line_count.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Widths in 1/64 pixel, the fixed point QTextLayout measures lines in, so
// sums of advances compare with the line width exactly as it does.
using Fixed = long long;

Fixed ToFixed(qreal pixels) {
  return std::llround(pixels * 64);
}

constexpr char16_t kHexAlphabet[] = u"0123456789ABCDEF ";
constexpr int kHexSymbols = 17;

int HexIndex(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return c == u' ' ? 16 : -1;
}

}  // namespace

// The advances of one font: single characters for the quick "fits on one
// line" test, and for the hex alphabet the pair adjustments (kerning) and
// the ink beyond the last glyph, which decide where QTextLayout breaks a
// line of hex pairs.
class CharAdvances {
 public:
  explicit CharAdvances(const QFont& font) : m_metrics(font), m_bmp(0x10000, kUnknown) {
    m_slack = ToFixed(m_metrics.height());
    for (int a = 0; a < kHexSymbols; ++a) {
      const QChar ca(kHexAlphabet[a]);
      const qreal alone = m_metrics.horizontalAdvance(ca);
      const qreal bearing = m_metrics.rightBearing(ca);
      m_hexOverhang[a] = bearing < 0 ? ToFixed(-bearing) : 0;
      m_hexAdvance[a][kHexSymbols] = ToFixed(alone);
      for (int b = 0; b < kHexSymbols; ++b) {
        const QChar cb(kHexAlphabet[b]);
        const qreal pair = m_metrics.horizontalAdvance(QString(ca) + cb);
        // The shaper moves the pair's second glyph: the first one's advance
        // takes the adjustment.
        m_hexAdvance[a][b] = ToFixed(pair - m_metrics.horizontalAdvance(cb));
      }
    }
  }

  // Upper bound of a character's width on a line; -1 for characters the
  // quick test leaves to QTextLayout (controls, surrogates).
  Fixed Advance(char16_t c, qreal tabWidth) {
    if (c == u'\t') return ToFixed(tabWidth);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000)) return -1;
    int& cached = m_bmp[c];
    if (cached == kUnknown)
      cached = static_cast<int>(ToFixed(m_metrics.horizontalAdvance(QChar(c))));
    return cached;
  }

  // Room for kerning, shaping and ink past the last glyph in the quick test.
  Fixed Slack(Fixed sum) const { return sum / 8 + m_slack; }

  // Advance of hex symbol `a` followed by `b` (kHexSymbols: by nothing).
  Fixed HexAdvance(int a, int b) const { return m_hexAdvance[a][b]; }
  Fixed HexOverhang(int a) const { return m_hexOverhang[a]; }

 private:
  static constexpr int kUnknown = -2;
  QFontMetricsF m_metrics;
  std::vector<int> m_bmp;
  Fixed m_slack = 0;
  std::array<std::array<Fixed, kHexSymbols + 1>, kHexSymbols> m_hexAdvance{};
  std::array<Fixed, kHexSymbols> m_hexOverhang{};
};

WrappedLineCount::WrappedLineCount() = default;
WrappedLineCount::~WrappedLineCount() = default;

void WrappedLineCount::SetWrapping(const QFont& font, const QTextOption& option, qreal lineWidth) {
  if (!m_advances || font != m_font) m_advances = std::make_unique<CharAdvances>(font);
  m_font = font;
  m_option = option;
  m_lineWidth = lineWidth;
  Reset(QString());
}

void WrappedLineCount::Reset(const QString& text) {
  m_nClosedLines = 0;
  m_paragraph.clear();
  m_paragraphCut = 0;
  m_tailStart = 0;
  m_nTailLinesBefore = 0;
  m_origin = 0;
  m_nLength = 0;
  m_paragraphStart = 0;
  m_starts.assign(1, 0);  // an empty text is one empty line
  Append(text);
}

void WrappedLineCount::Append(const QString& text) {
  const QStringView all(text);
  qsizetype start = 0;
  for (qsizetype i = all.indexOf(u'\n'); i >= 0; i = all.indexOf(u'\n', start)) {
    AppendToParagraph(all.mid(start, i - start), true);
    start = i + 1;
  }
  AppendToParagraph(all.mid(start), false);
}

std::vector<qsizetype> WrappedLineCount::LastLineStarts(int count) const {
  const size_t n = std::min(m_starts.size(), static_cast<size_t>(std::max(count, 0)));
  std::vector<qsizetype> starts(m_starts.end() - static_cast<std::ptrdiff_t>(n), m_starts.end());
  for (qsizetype& start : starts) start -= m_origin;
  return starts;
}

void WrappedLineCount::KeepLineStartsOf(int lines) {
  m_nKeptStarts = std::max<size_t>(kKeptLineStarts, static_cast<size_t>(std::max(lines, 0)));
}

qsizetype WrappedLineCount::DropFrontLines(int lines) {
  const int total = Lines();
  const int firstKnown = total - static_cast<int>(m_starts.size());
  if (lines <= 0 || lines >= total || lines < firstKnown) return 0;
  const auto forgotten = static_cast<std::ptrdiff_t>(lines - firstKnown);
  const qsizetype start = m_starts[static_cast<size_t>(forgotten)];
  m_starts.erase(m_starts.begin(), m_starts.begin() + forgotten);
  const qsizetype dropped = start - m_origin;
  m_origin = start;
  if (start <= m_paragraphStart) {
    m_nClosedLines -= lines;
  } else {
    // Into the last paragraph: its first lines go, the rest wrap as before
    // since a line's breaks depend only on where the line starts.
    // Its text moves only once most of it is dropped, so that a long
    // paragraph (hex display) costs no more per drop than a short one.
    m_nTailLinesBefore -= lines - m_nClosedLines;
    m_nClosedLines = 0;
    m_paragraphCut = start - m_paragraphStart;
    if (m_paragraphCut > m_paragraph.size() / 2) {
      m_paragraph.remove(0, m_paragraphCut);
      m_tailStart -= m_paragraphCut;
      m_paragraphStart = start;
      m_paragraphCut = 0;
    }
  }
  return dropped;
}

// The last paragraph's lines from `from` on are replaced by `starts` (within
// the text measured from `base`), and the oldest starts are forgotten in
// batches so the list stays short.
void WrappedLineCount::KeepLineStarts(qsizetype base, const LineStarts& starts, size_t from) {
  while (!m_starts.empty() && m_starts.back() >= base) m_starts.pop_back();
  for (size_t i = from; i < starts.size(); ++i) m_starts.push_back(base + starts[i]);
  if (m_starts.size() > 2 * m_nKeptStarts) {
    m_starts.erase(m_starts.begin(), m_starts.end() - static_cast<std::ptrdiff_t>(m_nKeptStarts));
  }
}

namespace {

// Whether a line starting with `c` breaks as it would with the paragraph
// before it: not for marks, joiners and controls, which the line-break rules
// attach to the character before them.
bool StartsLineOnItsOwn(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x20 || (u >= 0x7F && u < 0xA0) || c.isSurrogate() || c.isMark()) return false;
  return u != 0x200C && u != 0x200D && u != 0x2060 && u != 0xFEFF;
}

}  // namespace

void WrappedLineCount::AppendToParagraph(QStringView piece, bool endsParagraph) {
  if (m_paragraph.isEmpty() && endsParagraph) {
    // A whole paragraph at once, measured where it lies.
    MeasureTail(piece, m_measured);
    KeepLineStarts(m_paragraphStart, m_measured, 0);
    m_nClosedLines += static_cast<int>(m_measured.size());
  } else if (!piece.isEmpty()) {
    m_paragraph += piece;
    // The last line measured again from its start, or the whole paragraph
    // where that start depends on what comes before it.
    const bool fromTail =
        m_tailStart == m_paragraphCut || StartsLineOnItsOwn(m_paragraph[m_tailStart]);
    const qsizetype from = fromTail ? m_tailStart : m_paragraphCut;
    MeasureTail(QStringView(m_paragraph).mid(from), m_measured);
    KeepLineStarts(m_paragraphStart + from, m_measured, 0);
    const int lines = static_cast<int>(m_measured.size());
    m_nTailLinesBefore = (fromTail ? m_nTailLinesBefore : 0) + lines - 1;
    m_tailStart = from + m_measured.back();
  }
  m_nLength += piece.size();
  if (endsParagraph) {
    if (!m_paragraph.isEmpty()) m_nClosedLines += m_nTailLinesBefore + 1;
    m_paragraph.clear();
    m_paragraphCut = 0;
    m_tailStart = 0;
    m_nTailLinesBefore = 0;
    m_nLength += 1;  // the line break
    m_paragraphStart = m_nLength;
    m_starts.push_back(m_paragraphStart);  // the next paragraph, empty so far
  }
}

void WrappedLineCount::MeasureTail(QStringView tail, LineStarts& starts) const {
  starts.assign(1, 0);
  const bool wraps = m_lineWidth > 0 && m_option.wrapMode() != QTextOption::NoWrap;
  if (!wraps || tail.isEmpty() || FitsOneLine(tail)) return;
  if (MeasureHexWords(tail, starts)) return;
  MeasureWithTextLayout(tail, starts);
}

// Far narrower than the line, whatever kerning and shaping do to it.
bool WrappedLineCount::FitsOneLine(QStringView tail) const {
  const Fixed width = ToFixed(m_lineWidth);
  const qreal tab = m_option.tabStopDistance();
  Fixed sum = 0;
  for (QChar c : tail) {
    const Fixed advance = m_advances->Advance(c.unicode(), tab);
    if (advance < 0) return false;
    sum += advance;
    if (sum > width) return false;
  }
  return sum + m_advances->Slack(sum) <= width;
}

// Hex pairs and spaces break only after spaces. QTextLayout puts a word on
// the line when the line is empty or when the line's text, the spaces
// before the word and the word (with the ink past its last glyph) fit;
// spaces at the end of a line hang past it.
bool WrappedLineCount::MeasureHexWords(QStringView tail, LineStarts& starts) const {
  const auto wrap = m_option.wrapMode();
  if (wrap != QTextOption::WordWrap && wrap != QTextOption::WrapAtWordBoundaryOrAnywhere) {
    return false;
  }
  if (m_option.flags() & QTextOption::IncludeTrailingSpaces) return false;
  const Fixed width = ToFixed(m_lineWidth);
  const qsizetype n = tail.size();
  std::vector<int> symbols(static_cast<size_t>(n));
  for (qsizetype i = 0; i < n; ++i) {
    symbols[i] = HexIndex(tail[i].unicode());
    if (symbols[i] < 0) return false;
  }
  auto advance = [&](qsizetype i) {
    return m_advances->HexAdvance(symbols[i], i + 1 < n ? symbols[i + 1] : kHexSymbols);
  };
  constexpr int kSpace = kHexSymbols - 1;
  starts.assign(1, 0);
  Fixed lineText = 0;
  bool lineHasText = false;
  qsizetype i = 0;
  while (i < n) {
    Fixed spaces = 0;
    for (; i < n && symbols[i] == kSpace; ++i) spaces += advance(i);
    if (i == n) break;
    const qsizetype wordStart = i;
    Fixed word = 0;
    for (; i < n && symbols[i] != kSpace; ++i) word += advance(i);
    const Fixed overhang = m_advances->HexOverhang(symbols[i - 1]);
    if (lineHasText && lineText + spaces + word + overhang > width) {
      starts.push_back(wordStart);
      lineText = word;
    } else {
      lineText += spaces + word;
    }
    // A word wider than a whole line is broken inside: QTextLayout's case.
    if (word + overhang > width) return false;
    lineHasText = true;
  }
  return true;
}

void WrappedLineCount::MeasureWithTextLayout(QStringView text, LineStarts& starts) const {
  QTextLayout layout(text.toString(), m_font);
  layout.setTextOption(m_option);
  layout.setCacheEnabled(false);
  starts.clear();
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(m_lineWidth);
    starts.push_back(line.textStart());
  }
  layout.endLayout();
  if (starts.empty()) starts.push_back(0);
}

}  // namespace platform
