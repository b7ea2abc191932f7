// Quilvane: starts the application, which runs the main window.
#include <QApplication>

#include "app/quilvane_app.h"
#include "platform/gui/gui_application.h"

namespace {
CQuilvaneApp theApp;
}

int main(int argc, char* argv[]) {
  QApplication qtApp(argc, argv);
  platform::InitDialogApplication(qtApp);
  theApp.InitInstance();
  return 0;
}
