// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog units and the dialog font. A dialog unit is a quarter of the
// font's average character width across and an eighth of its height down,
// measured the way the Windows dialog manager measures its dialog font.
#include <QFont>
#include <QRect>

namespace platform {

// The one font of every dialog: a CJK-capable sans at the template's size.
QFont DialogFont(int pointSize);

struct DialogUnits {
  int avgCharWidth = 0;  // pixels
  int charHeight = 0;    // pixels

  int ToPixelsX(int dluX) const;
  int ToPixelsY(int dluY) const;
  QRect ToPixels(int x, int y, int cx, int cy) const;
};

// Average width: the extent of the 52 Latin letters, divided by 26, plus 1,
// halved; height: ascent plus descent, rounded up to whole pixels.
DialogUnits MeasureDialogUnits(const QFont& font);

}  // namespace platform
