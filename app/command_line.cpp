// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <cstdlib>
#include <string_view>

#include "res/version.h"

namespace app {

// Turns the arguments and the environment into a start action, a yes or no about the display, and
// the texts to print. Nothing here prints or opens a window; the caller acts on what is returned.
// The scan goes left to right and stops at the first exact match, while the display check gets the
// environment as a parameter. No state is kept between calls.
StartAction ActionForArguments(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // With "-- --version" the scan ends here, and the window runs.
    if (argument == "--") break;
    if (argument == "--version") return StartAction::kPrintVersion;
    if (argument == "--help") return StartAction::kPrintHelp;
    // Returning at once keeps the lent command's own options out of the scan: in "--lend COM3 --
    // esptool --version" the last word is not taken for ours.
    if (argument == "--lend") return StartAction::kLend;
  }
  return StartAction::kRunWindow;
}

std::string VersionText() {
  return "Quilvane " + std::string(res::APP_VERSION_UTF8) +
         "\n"
         "Licence: GPL-3.0-or-later (GNU General Public License, version 3 or later)\n"
         "<https://www.gnu.org/licenses/gpl-3.0.html>. Quilvane is free software: you\n"
         "may share and change it under that licence. It comes with no warranty.\n";
}

// The options are matched in ActionForArguments, not read from this text, so a new one has to be
// added in both.
std::string HelpText() {
  return "Usage: quilvane [--help | --version]\n"
         "       quilvane --lend PORT -- COMMAND [ARGS...]\n"
         "Quilvane (岚雀串口) is a serial-port terminal in one window. It takes no\n"
         "other options and ignores other arguments.\n"
         "\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n"
         "  --lend     every running Quilvane that holds PORT (COMn, a device path\n"
         "             or a link to it) closes it; COMMAND runs (a flasher such as\n"
         "             esptool or avrdude), then they open it again with the same\n"
         "             settings; exits with COMMAND's status\n"
         "\n"
         "Environment:\n"
         "  QUILVANE_PORTS         maps COM names to devices, for example\n"
         "                         'COM1=/dev/ttyUSB0;COM7=/dev/pts/3'\n"
         "  QUILVANE_SETTINGS_DIR  the folder that holds the settings file\n"
         "  XDG_CONFIG_HOME        where the settings file goes for an installed program\n"
         "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\n"
         "                         the display the window shows on (one must be set)\n"
         "\n"
         "A COM name may also stand for a port on a serial server:\n"
         "  COM9=rfc2217://HOST:PORT   RFC 2217 (Telnet COM port control), line settings sent\n"
         "  COM10=tcp://HOST:PORT      raw TCP, such as ser2net's tcp accepter\n"
         "\n"
         "The settings file Quilvan.ini lives beside the program in a folder of the\n"
         "user's own; for a program installed under /usr or /opt, or where the folder\n"
         "is not writable, in $XDG_CONFIG_HOME/quilvane/ (~/.config/quilvane/).\n"
         "The program reads these sections of it and never writes them:\n"
         "  [PORTMAP]     COM names mapped as in QUILVANE_PORTS, one a line (COM9=...)\n"
         "  [PORT_WATCH]  AUTO_REOPEN=0 keeps a port closed when its device comes back\n"
         "Serial devices belong to the group dialout: sudo usermod -aG dialout $USER\n"
         "The device simulator qv_devsim (echo, talker or dgus) plays a device on a\n"
         "pseudo-terminal. More in quilvane(1).\n";
}

DisplayEnvironment ProcessDisplayEnvironment() {
  // The pointers lead into the process's environment and are not copies: a later setenv or putenv
  // may invalidate them.
  return {std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")};
}

// Tells only that a display is named, not that it can be reached: DISPLAY=:99 gives true even with
// no server there.
bool DisplayNamed(int argc, const char* const argv[], const DisplayEnvironment& environment) {
  for (const char* value :
       {environment.qpaPlatform, environment.display, environment.waylandDisplay}) {
    if (value != nullptr && *value != '\0') return true;
  }
  // Qt takes its options with one dash or two, each followed by its value.
  for (int i = 1; i + 1 < argc; ++i) {
    // The loop stops one short of the end, so an option without a value after it does not count:
    // "quilvane -platform" alone gives false.
    std::string_view option = argv[i];
    // "--platform" becomes "-platform", so one comparison serves both spellings.
    if (option.starts_with("--")) option.remove_prefix(1);
    if (option == "-platform" || option == "-display") return true;
  }
  return false;
}

std::string NoDisplayText() {
  return "quilvane: no display found: DISPLAY and WAYLAND_DISPLAY are not set "
         "(QT_QPA_PLATFORM=offscreen runs without one)\n";
}

}  // namespace app
