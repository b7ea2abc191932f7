// SPDX-License-Identifier: GPL-3.0-or-later
// Quilvane: answers --version and --help, lends a port for --lend, or starts
// the application, which runs the main window.
#include <QApplication>
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/lend_command.h"
#include "app/quilvane_app.h"
#include "platform/gui/gui_application.h"
#include "platform/gui/termination_signals.h"
#include "platform/heap_policy.h"

namespace {
CQuilvaneApp theApp;

// Writes `text` to standard output; 1 when it could not be written (a full
// disk or a closed pipe), so that scripts see the failure.
int PrintAndExit(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char* argv[]) {
  platform::ReturnLargeBlocksAtOnce();  // before any thread: see heap_policy.h
  switch (app::ActionForArguments(argc, argv)) {
    case app::StartAction::kPrintVersion:
      return PrintAndExit(app::VersionText());
    case app::StartAction::kPrintHelp:
      return PrintAndExit(app::HelpText());
    case app::StartAction::kLend:
      return app::RunLend(argc, argv);
    case app::StartAction::kRunWindow:
      break;
  }
  // Qt would abort with a core dump where it finds no display.
  if (!app::DisplayNamed(argc, argv, app::ProcessDisplayEnvironment())) {
    std::fputs(app::NoDisplayText().c_str(), stderr);
    return 1;
  }
  QApplication qtApp(argc, argv);
  platform::InitDialogApplication(qtApp);
  platform::CloseWindowsOnTerminationSignals();
  theApp.InitInstance();
  return 0;
}
