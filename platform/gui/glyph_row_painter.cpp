// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/glyph_row_painter.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

namespace platform {

namespace {

// Characters whose glyph does not depend on their neighbours.
bool StandsAlone(QChar c) {
  const char16_t u = c.unicode();
  // Tabs fall out here because their width depends on where they start, and surrogates because
  // Lookup works on single UTF-16 units.
  if (u < 0x20 || (u >= 0x7F && u < 0xA0) || c.isSurrogate() || c.isMark()) return false;
  if (c.category() == QChar::Other_Format) return false;  // joiners, soft hyphen, …
  // Draw sets glyphs left to right in text order, so any character that could reorder a line has
  // to go through QTextLayout.
  switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirNSM:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDF:
    case QChar::DirPDI:
      return false;
    default:
      break;
  }
  switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
      return true;
    case QChar::Script_Hangul:
      // U+AC00 passes, while U+1100 fails because jamo join with their neighbours into one
      // syllable.
      return u >= 0xAC00 && u <= 0xD7A3;  // whole syllables, not jamo
    default:
      return false;
  }
}

// `text` laid out by QTextLayout as one line that does not wrap.
class OneLine {
 public:
  // The layout gets its own copy of the text. m_line refers into m_layout, so it must not be used
  // after this object is gone.
  OneLine(QStringView text, const QFont& font) : m_layout(text.toString(), font) {
    m_layout.beginLayout();
    m_line = m_layout.createLine();
    m_layout.endLayout();
  }
  QTextLayout& Layout() { return m_layout; }
  const QTextLine& Line() const { return m_line; }

 private:
  QTextLayout m_layout;
  QTextLine m_line;
};

}  // namespace

// 0x10000 / 256 gives 256 page slots, one for every possible high byte; a page itself is allocated
// at its first lookup.
GlyphRowPainter::GlyphRowPainter() : m_pages(0x10000 / kPage) {}
GlyphRowPainter::~GlyphRowPainter() = default;

void GlyphRowPainter::SetFont(const QFont& font) {
  if (font == m_font && !m_fonts.empty()) return;
  m_font = font;
  m_fonts.clear();
  m_extents.clear();
  m_fontExtent = {-1, -1};
  // Cached glyphs hold indexes into m_fonts, so they have to go together with it; a page left over
  // would point at the wrong font or past the end.
  for (auto& page : m_pages) page.reset();
}

const GlyphRowPainter::Glyph& GlyphRowPainter::Lookup(char16_t c) {
  // For U+4E2D this is page 0x4E, entry 0x2D.
  std::unique_ptr<Page>& page = m_pages[c / kPage];
  if (!page) page = std::make_unique<Page>();
  Glyph& glyph = (*page)[c % kPage];
  // A character that fails is marked known too, so it is laid out once per font setting and not at
  // every line.
  if (!glyph.known) glyph = Resolve(c);
  return glyph;
}

// The glyph and font QTextLayout picks for the character alone.
GlyphRowPainter::Glyph GlyphRowPainter::Resolve(char16_t c) {
  Glyph glyph;
  glyph.known = true;
  const QChar ch(c);
  if (!StandsAlone(ch)) return glyph;
  OneLine alone(QStringView(&ch, 1), m_font);
  if (!alone.Line().isValid()) return glyph;
  const QList<QGlyphRun> runs = alone.Layout().glyphRuns();
  // One character may still give several glyphs, or none; an entry here has room for exactly one.
  if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return glyph;
  const QRawFont font = runs[0].rawFont();
  size_t slot = 0;
  while (slot < m_fonts.size() && !(m_fonts[slot] == font)) ++slot;
  if (slot == m_fonts.size()) {
    // The character keeps font -1, so lines holding it use the layout until SetFont clears the
    // table.
    if (m_fonts.size() >= 64) return glyph;  // an odd text: leave it to QTextLayout
    m_fonts.push_back(font);
    m_extents.push_back({font.ascent(), font.descent()});
    // The scratch vectors grow with m_fonts, since Draw and LineExtent index them by glyph.font
    // without a check.
    m_used.resize(m_fonts.size());
    m_indexes.resize(m_fonts.size());
    m_positions.resize(m_fonts.size());
  }
  glyph.index = runs[0].glyphIndexes()[0];
  glyph.advance = static_cast<float>(alone.Line().horizontalAdvance());
  glyph.font = static_cast<std::int16_t>(slot);
  return glyph;
}

bool GlyphRowPainter::AllSimple(QStringView text) {
  for (QChar c : text) {
    // Looking up each character also adds its font to m_fonts, so after a true result the callers
    // can loop over m_fonts knowing it is complete and no index is -1. Empty text gives true.
    if (Lookup(c.unicode()).font < 0) return false;
  }
  return true;
}

void GlyphRowPainter::Draw(QPainter& painter, QPointF origin, QStringView text) {
  if (text.isEmpty()) return;
  if (!AllSimple(text)) {
    DrawWithLayout(painter, origin, text);
    return;
  }
  // The lists still hold the glyphs of the line drawn before.
  for (size_t f = 0; f < m_fonts.size(); ++f) {
    m_indexes[f].clear();
    m_positions[f].clear();
  }
  qreal x = origin.x();
  for (QChar c : text) {
    const Glyph& glyph = Lookup(c.unicode());
    m_indexes[glyph.font].push_back(glyph.index);
    m_positions[glyph.font].push_back(QPointF(x, origin.y()));
    // With origin x 10 and advances 8 and 7, the glyphs land at 10 and 18, and a third would start
    // at 25.
    x += glyph.advance;
  }
  QGlyphRun run;
  for (size_t f = 0; f < m_fonts.size(); ++f) {
    if (m_indexes[f].isEmpty()) continue;
    run.setRawFont(m_fonts[f]);
    run.setGlyphIndexes(m_indexes[f]);
    run.setPositions(m_positions[f]);
    // The positions already include the origin, hence the zero offset.
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
}

qreal GlyphRowPainter::Width(QStringView text) {
  if (!AllSimple(text)) return LayoutWidth(text);
  qreal x = 0;
  // The same sum of advances as in Draw, so a caret placed by this width meets the end of the
  // drawn text.
  for (QChar c : text) x += Lookup(c.unicode()).advance;
  return x;
}

GlyphRowPainter::Extent GlyphRowPainter::LineExtent(QStringView text) {
  if (!AllSimple(text)) return LayoutExtent(text);
  // The font's own extent counts whatever the line holds.
  if (m_fontExtent.ascent < 0) m_fontExtent = LayoutExtent(u"x");
  Extent extent = m_fontExtent;
  std::fill(m_used.begin(), m_used.end(), false);
  // Empty text marks no font and gets the extent of m_font alone. If that is 12 above and 3 below,
  // and a marked font has 14 and 2, the result is 14 and 3.
  for (QChar c : text) m_used[Lookup(c.unicode()).font] = true;
  for (size_t f = 0; f < m_fonts.size(); ++f) {
    if (!m_used[f]) continue;
    extent.ascent = std::max(extent.ascent, m_extents[f].ascent);
    extent.descent = std::max(extent.descent, m_extents[f].descent);
  }
  return extent;
}

void GlyphRowPainter::DrawWithLayout(QPainter& painter, QPointF origin, QStringView text) const {
  OneLine line(text, m_font);
  if (!line.Line().isValid()) return;
  // QTextLayout draws from the top of the line, not its baseline: a baseline at 20 with an ascent
  // of 12 starts at 8.
  line.Layout().draw(&painter, QPointF(origin.x(), origin.y() - line.Line().ascent()));
}

qreal GlyphRowPainter::LayoutWidth(QStringView text) const {
  const OneLine line(text, m_font);
  return line.Line().isValid() ? line.Line().naturalTextWidth() : 0;
}

GlyphRowPainter::Extent GlyphRowPainter::LayoutExtent(QStringView text) const {
  const OneLine line(text, m_font);
  return line.Line().isValid() ? Extent{line.Line().ascent(), line.Line().descent()} : Extent{0, 0};
}

}  // namespace platform
