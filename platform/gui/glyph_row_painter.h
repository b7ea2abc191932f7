// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws single lines of plain text from glyphs looked up once per character:
// no layout and no shaping per line, which is what makes a text area that
// scrolls by many lines a frame cheap to paint. A character qualifies when
// it stands for one glyph on its own (no marks, joiners, controls, tabs,
// surrogates or right-to-left text); a line with any other character is
// drawn by QTextLayout instead.
#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

namespace platform {

class GlyphRowPainter {
 public:
  GlyphRowPainter();
  ~GlyphRowPainter();
  GlyphRowPainter(const GlyphRowPainter&) = delete;
  GlyphRowPainter& operator=(const GlyphRowPainter&) = delete;

  void SetFont(const QFont& font);  // forgets the glyphs of the last font
  // Draws `text` with the left end of its baseline at `origin`, in the
  // painter's pen colour.
  void Draw(QPainter& painter, QPointF origin, QStringView text);
  // The width `text` takes when drawn.
  qreal Width(QStringView text);
  // How far a line of `text` reaches above and below its baseline: that of
  // the font and of every font its glyphs come from, as QTextLayout gives it.
  struct Extent {
    qreal ascent;
    qreal descent;
  };
  Extent LineExtent(QStringView text);

 private:
  struct Glyph {
    quint32 index = 0;
    float advance = 0;
    std::int16_t font = -1;  // index into m_fonts; -1: not drawn alone
    bool known = false;
  };
  static constexpr int kPage = 256;
  using Page = std::array<Glyph, kPage>;

  const Glyph& Lookup(char16_t c);
  Glyph Resolve(char16_t c);
  bool AllSimple(QStringView text);
  void DrawWithLayout(QPainter& painter, QPointF origin, QStringView text) const;
  qreal LayoutWidth(QStringView text) const;
  Extent LayoutExtent(QStringView text) const;

  QFont m_font;
  std::vector<QRawFont> m_fonts;  // the fonts glyphs come from
  std::vector<Extent> m_extents;  // theirs
  Extent m_fontExtent{-1, -1};    // of m_font itself; -1: not measured yet
  std::vector<bool> m_used;       // per font, scratch for LineExtent
  std::vector<std::unique_ptr<Page>> m_pages;
  std::vector<QList<quint32>> m_indexes;  // per font, reused per line
  std::vector<QList<QPointF>> m_positions;
};

}  // namespace platform
