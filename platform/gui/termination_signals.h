#pragma once
// SIGTERM, SIGINT and SIGHUP (a session's logout, Ctrl+C in the terminal that
// started the program, the terminal closing) close the program's windows as
// their close buttons do, so a modal main window ends normally and its
// destruction (port close, settings save) runs. A second such signal ends
// the process at once, as the default action would.
namespace platform {

// Call once the QApplication exists; calling again arms the signals again.
void CloseWindowsOnTerminationSignals();

}  // namespace platform
