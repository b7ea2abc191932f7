#include "platform/gui/gui_application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include "platform/gui/app_icon.h"

namespace platform {

bool InitDialogApplication(QApplication& app) {
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(style);
  app.setApplicationName(QStringLiteral("Quilvane"));
  app.setApplicationDisplayName(QStringLiteral("Quilvane"));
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
