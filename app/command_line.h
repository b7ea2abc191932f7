// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options the program answers on its command line, as desktop programs
// on Linux do: --version and --help print a text and end the program before
// any window or display is touched, and --lend runs a command with a port the
// running windows let go meanwhile (lend_command.h), without a window. Every
// other argument is left to Qt (which takes its own, such as -platform) and
// otherwise ignored.
#include <string>

namespace app {

enum class StartAction {
  kRunWindow,     // no option of ours: the main window runs
  kPrintVersion,  // --version
  kPrintHelp,     // --help
  kLend,          // --lend PORT -- COMMAND [ARGS...]
};

// The first of --version, --help and --lend in the arguments decides; a "--"
// argument ends the options, as it does for other programs.
StartAction ActionForArguments(int argc, const char* const argv[]);

// "Quilvane <version>" on the first line (the version is the project's),
// then the licence.
std::string VersionText();

// A short usage: the options, the environment variables, the port map and
// remote ports, the settings file and its sections read at start, the device
// group and the device simulator.
std::string HelpText();

// What tells Qt where to show the window: QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY (nullptr when unset).
struct DisplayEnvironment {
  const char* qpaPlatform = nullptr;
  const char* display = nullptr;
  const char* waylandDisplay = nullptr;
};

// The process's own values of those variables.
DisplayEnvironment ProcessDisplayEnvironment();

// True when Qt has a display to go to: one of the variables is set and not
// empty, or Qt's -platform or -display option is among the arguments.
// Without one, Qt would abort with a core dump.
bool DisplayNamed(int argc, const char* const argv[], const DisplayEnvironment& environment);

// The one line on standard error when there is no display.
std::string NoDisplayText();

}  // namespace app
