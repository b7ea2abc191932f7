// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `quilvane --lend PORT -- COMMAND [ARGS...]`: the arguments read, and the
// status the program exits with once the command ended.
#include <string>
#include <vector>

namespace app {

struct LendArguments {
  std::string port;                  // a COM name, a device path or a link to one
  std::vector<std::string> command;  // the program and its arguments, untouched
  std::string fault;                 // why the arguments are not a lend; "" when they are
};

// Reads the arguments from the first "--lend" on: a port, then "--", then
// at least the command's name. What precedes "--lend" is ignored.
LendArguments ParseLendArguments(int argc, const char* const argv[]);

// The usage line shown with a fault.
std::string LendUsageText();

// The status of a child as a shell gives it: its exit status, or 128 + the
// signal that ended it.
int ExitStatusOfChild(int waitStatus);

}  // namespace app
