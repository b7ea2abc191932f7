// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `quilvane --lend PORT -- COMMAND [ARGS...]`: asks every running window on
// the session bus that holds PORT to let it go (lend_bus.h), runs COMMAND on
// this terminal with the port free, and asks those windows to open it again.
// Progress goes to standard error, one line a step; a window that does not
// answer in time is skipped. No window is made and no display is needed.

namespace app {

// Returns what the program exits with: COMMAND's status (128 + N for signal
// N), 127 or 126 when it cannot be run, 2 for arguments that are no lend.
int RunLend(int argc, char* argv[]);

}  // namespace app
