// Quilvane: starts the application, which runs the main window.
#include <QApplication>

#include "app/quilvane_app.h"
#include "platform/gui/gui_application.h"
#include "platform/gui/termination_signals.h"

namespace {
CQuilvaneApp theApp;
}

int main(int argc, char* argv[]) {
  QApplication qtApp(argc, argv);
  platform::InitDialogApplication(qtApp);
  platform::CloseWindowsOnTerminationSignals();
  theApp.InitInstance();
  return 0;
}
