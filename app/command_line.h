#pragma once
// The two options the program answers on its command line, as desktop
// programs on Linux do: --version and --help print a text and end the program
// before any window or display is touched. Every other argument is left to
// Qt (which takes its own, such as -platform) and otherwise ignored.
#include <string>

namespace app {

enum class StartAction {
  kRunWindow,     // no option of ours: the main window runs
  kPrintVersion,  // --version
  kPrintHelp,     // --help
};

// The first of --version and --help in the arguments decides; a "--"
// argument ends the options, as it does for other programs.
StartAction ActionForArguments(int argc, const char* const argv[]);

// "Quilvane <version>" and a line feed; the version is the project's.
std::string VersionText();

// A short usage: the options, the environment variables, the settings file,
// the device group and the device simulator.
std::string HelpText();

}  // namespace app
