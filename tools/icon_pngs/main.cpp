// SPDX-License-Identifier: GPL-3.0-or-later
// qv_icon_pngs: writes the application icon, drawn by the program's own
// icon code, as <folder>/<n>x<n>/apps/quilvane.png for each size given: the
// hicolor icon theme's layout, which the install copies.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "platform/gui/app_icon.h"

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_icon_pngs FOLDER SIZE...\n");
    return 2;
  }
  // Drawing needs no screen: the build may run where none is.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "qv_icon_pngs: not a size: %s\n", argv[i]);
      return 2;
    }
    const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    const QString file = apps + QStringLiteral("/quilvane.png");
    if (!QDir().mkpath(apps) || !platform::DrawApplicationIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "qv_icon_pngs: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
