// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP (a session's logout, Ctrl+C in the terminal that
// started the program, the terminal closing) close the program's windows as
// their close buttons do, so a modal main window ends normally and its
// destruction (port close, settings save) runs. From then on no message box
// is shown (its text goes to standard error) and a modal dialog that starts
// ends at once, so a box or window that comes during start-up or at the exit
// never keeps the process alive. A second such signal ends the process at
// once, as the default action would.
namespace platform {

// Call once the QApplication exists; calling again arms the signals again
// and forgets an earlier signal.
void CloseWindowsOnTerminationSignals();

// True once a termination signal arrived.
bool TerminationRequested();

}  // namespace platform
