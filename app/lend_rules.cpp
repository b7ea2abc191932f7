// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lend_rules.h"

#include <sys/wait.h>

#include <string_view>

namespace app {

// Splits a lend command line into port and command, and turns a child's wait status into an exit
// code. The parser moves one index forward and returns at the first fault, so port and command
// count only while fault is empty.
LendArguments ParseLendArguments(int argc, const char* const argv[]) {
  LendArguments lend;
  int i = 1;
  while (i < argc && std::string_view(argv[i]) != "--lend") ++i;
  if (i >= argc) {
    lend.fault = "--lend is missing";
    return lend;
  }
  ++i;
  if (i >= argc || std::string_view(argv[i]) == "--" || *argv[i] == '\0') {
    lend.fault = "--lend needs a port";
    return lend;
  }
  lend.port = argv[i++];
  // The separator keeps the command's own options (--help, -p ...) its own.
  if (i >= argc || std::string_view(argv[i]) != "--") {
    lend.fault = "-- must follow the port";
    return lend;
  }
  ++i;
  if (i >= argc || *argv[i] == '\0') {
    lend.fault = "no command after --";
    return lend;
  }
  lend.command.assign(argv + i, argv + argc);
  return lend;
}

std::string LendUsageText() {
  return "Usage: quilvane --lend PORT -- COMMAND [ARGS...]\n";
}

int ExitStatusOfChild(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  // A child ended by signal 9 gives 137. A status that is neither an exit nor a fatal signal falls
  // through to 1.
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 1;
}

}  // namespace app
