// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/gui_application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "platform/gui/app_icon.h"

namespace platform {

namespace {

// Fusion, except that a drop-down list opens as a list below its control
// with a limited number of rows, as the dialogs' drop-down lists do, rather
// than as a menu over the control that may fill the screen's height.
class DialogStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

bool InitDialogApplication(QApplication& app) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    app.setStyle(new DialogStyle(fusion));
  }
  // No display name of its own: on X11 Qt appends one to every window title,
  // and a window's title is exactly the text the window sets.
  app.setApplicationName(QStringLiteral("Quilvane"));
  // The installed desktop entry's name: Wayland desktops find the window's
  // icon and menu entry by it.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quilvane.Quilvane"));
  app.setWindowIcon(ApplicationIcon());
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

  auto* translator = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                        QStringLiteral("_"), folder)) {
    delete translator;
    return false;
  }
  app.installTranslator(translator);
  return true;
}

}  // namespace platform
