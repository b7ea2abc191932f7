// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace platform {

// A blue rounded tile with a white serial plug face (two rows of pins) and a
// green wave for the data on the line, drawn on a 64-unit grid.
QImage DrawApplicationIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1f, 0x5f, 0xa8));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

  // Plug face: a trapezoid like a D-sub shell.
  QPainterPath shell;
  shell.moveTo(12, 14);
  shell.lineTo(52, 14);
  shell.lineTo(47, 34);
  shell.lineTo(17, 34);
  shell.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(shell);

  p.setBrush(QColor(0x1f, 0x5f, 0xa8));
  for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(18.5 + i * 6.75, 20.5), 2.2, 2.2);
  for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(21.5 + i * 6.75, 28), 2.2, 2.2);

  // The data wave below the plug.
  QPainterPath wave;
  wave.moveTo(10, 48);
  wave.cubicTo(16, 38, 22, 38, 27, 48);
  wave.cubicTo(32, 58, 38, 58, 43, 48);
  wave.cubicTo(47, 41, 51, 41, 54, 46);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x7c, 0xe0, 0x8a), 4.5, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(wave);
  return image;
}

const QIcon& ApplicationIcon() {
  static const QIcon icon = [] {
    QIcon drawn;
    for (int size : {16, 24, 32, 48, 64, 128}) {
      drawn.addPixmap(QPixmap::fromImage(DrawApplicationIcon(size)));
    }
    return drawn;
  }();
  return icon;
}

}  // namespace platform
