// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <cmath>

namespace platform {

namespace {

constexpr char kPreferredFamily[] = "WenQuanYi Micro Hei";

// Like MulDiv: the product rounded to the nearest integer.
int ScaleRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

}  // namespace

QFont DialogFont(int pointSize) {
  QFont font = QFontDatabase::hasFamily(kPreferredFamily)
                   ? QFont(kPreferredFamily)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(pointSize > 0 ? pointSize : 9);
  return font;
}

DialogUnits MeasureDialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int extent = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The text layout needs the whole pixel the fractional height reaches into.
  const int height = static_cast<int>(std::ceil(QFontMetricsF(font).height()));
  return {(extent / 26 + 1) / 2, height};
}

int DialogUnits::ToPixelsX(int dluX) const {
  return ScaleRounded(dluX, avgCharWidth, 4);
}

int DialogUnits::ToPixelsY(int dluY) const {
  return ScaleRounded(dluY, charHeight, 8);
}

// Each edge is converted on its own, so rectangles that touch in dialog
// units touch in pixels too, never overlap by a rounded pixel.
QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
  const int left = ToPixelsX(x), top = ToPixelsY(y);
  return QRect(left, top, ToPixelsX(x + cx) - left, ToPixelsY(y + cy) - top);
}

}  // namespace platform
