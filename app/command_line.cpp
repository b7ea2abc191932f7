#include "app/command_line.h"

#include <string_view>

#include "res/version.h"

namespace app {

StartAction ActionForArguments(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--version") return StartAction::kPrintVersion;
    if (argument == "--help") return StartAction::kPrintHelp;
  }
  return StartAction::kRunWindow;
}

std::string VersionText() {
  return "Quilvane " + std::string(res::APP_VERSION_UTF8) + "\n";
}

std::string HelpText() {
  return "Usage: quilvane [--help | --version]\n"
         "Quilvane (岚雀串口) is a serial-port terminal in one window. It takes no\n"
         "other options and ignores other arguments.\n"
         "\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "Environment:\n"
         "  QUILVANE_PORTS         maps COM names to devices, for example\n"
         "                         'COM1=/dev/ttyUSB0;COM7=/dev/pts/3'\n"
         "  QUILVANE_SETTINGS_DIR  the folder that holds the settings file\n"
         "\n"
         "The settings file Quilvan.ini lives beside the program, or where that folder\n"
         "is not writable in $XDG_CONFIG_HOME/quilvane/ (~/.config/quilvane/).\n"
         "Serial devices belong to the group dialout: sudo usermod -aG dialout $USER\n"
         "The device simulator qv_devsim (echo, talker or dgus) plays a device on a\n"
         "pseudo-terminal. More in quilvane(1).\n";
}

}  // namespace app
