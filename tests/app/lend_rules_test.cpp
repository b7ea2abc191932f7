// SPDX-License-Identifier: GPL-3.0-or-later
// The arguments of --lend, and the status it passes on from the command.
#include "app/lend_rules.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Rows marked as faults check only that a fault is reported. Their port and command columns are
// never compared, so an expectation added there has no effect.
TEST(LendArgumentsTest, ReadsThePortAndTheCommandUntouched) {
  const struct {
    const char* what;
    std::vector<const char*> arguments;  // after the program name
    // Expected results start here. The separator itself belongs to neither of them, but a second
    // "--" after the command is an ordinary argument and stays in it.
    std::string port;
    std::vector<std::string> command;
    bool fault;
  } cases[] = {
      {"a COM name",
       {"--lend", "COM3", "--", "esptool.py", "write_flash", "0x0", "fw.bin"},
       "COM3",
       {"esptool.py", "write_flash", "0x0", "fw.bin"},
       false},
      {"a device path and the command's own options",
       {"--lend", "/dev/ttyUSB0", "--", "avrdude", "-p", "m328p", "--help", "--version", "--"},
       "/dev/ttyUSB0",
       {"avrdude", "-p", "m328p", "--help", "--version", "--"},
       false},
      {"arguments with spaces and shell characters stay whole",
       {"--lend", "COM1", "--", "sh", "-c", "echo $HOME; rm *", ""},
       "COM1",
       {"sh", "-c", "echo $HOME; rm *", ""},
       false},
      {"Qt's options before it are left alone",
       {"-platform", "offscreen", "--lend", "COM2", "--", "true"},
       "COM2",
       {"true"},
       false},
      {"no port", {"--lend"}, "", {}, true},
      {"the separator where the port should be", {"--lend", "--", "esptool.py"}, "", {}, true},
      {"an empty port", {"--lend", "", "--", "esptool.py"}, "", {}, true},
      {"no separator", {"--lend", "COM3", "esptool.py"}, "COM3", {}, true},
      {"no command", {"--lend", "COM3", "--"}, "COM3", {}, true},
      {"an empty command", {"--lend", "COM3", "--", ""}, "COM3", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows leave out argv[0], so a program name goes in front. No null pointer closes the
    // array, which leaves argc as the only mark of its end.
    std::vector<const char*> argv = {"quilvane"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const int argc = static_cast<int>(argv.size());
    // This holds for the faulty rows too: a bare "--lend" still selects lending, and the parser
    // then says what is wrong with it.
    EXPECT_EQ(app::ActionForArguments(argc, argv.data()), app::StartAction::kLend);
    const app::LendArguments lend = app::ParseLendArguments(argc, argv.data());
    // The fault is a text, and an empty one means the arguments were accepted.
    EXPECT_EQ(!lend.fault.empty(), c.fault) << lend.fault;
    if (c.fault) continue;
    EXPECT_EQ(lend.port, c.port);
    EXPECT_EQ(lend.command, c.command);
  }
}

// The scan goes from left to right and ends at the first option it knows or at a "--". In the
// third row the separator comes first, so the --lend behind it is not seen and the window opens.
// "--lend=COM1" is not a spelling of the option.
TEST(LendArgumentsTest, OnlyTheFirstOptionOfOursDecides) {
  const struct {
    std::vector<const char*> arguments;
    app::StartAction action;
  } cases[] = {
      {{"--lend", "COM1", "--", "tool", "--help"}, app::StartAction::kLend},
      {{"--help", "--lend", "COM1", "--", "tool"}, app::StartAction::kPrintHelp},
      {{"--", "--lend", "COM1", "--", "tool"}, app::StartAction::kRunWindow},
      {{"--lend=COM1"}, app::StartAction::kRunWindow},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"quilvane"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(app::ActionForArguments(static_cast<int>(argv.size()), argv.data()), c.action)
        << c.arguments.front();
  }
}

// The inputs are raw wait statuses: the exit code sits in bits 8 to 15, a terminating signal in
// the low seven bits, and 0x80 marks a core dump. So 3 << 8 (768) gives 3 and SIGTERM (15) gives
// 143. The dump bit has to be masked off before 128 is added: SIGSEGV with a dump is 11 + 128 =
// 139 and must give 139, not 267.
TEST(ExitStatusOfChildTest, ExitStatusOrSignalAsAShellGivesIt) {
  const struct {
    int waitStatus;
    int expected;
  } cases[] = {
      {0, 0},
      {3 << 8, 3},
      {255 << 8, 255},
      {SIGTERM, 128 + SIGTERM},
      {SIGKILL, 128 + SIGKILL},
      {SIGSEGV | 0x80, 128 + SIGSEGV},  // with a core dump
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::ExitStatusOfChild(c.waitStatus), c.expected) << c.waitStatus;
  }
}

}  // namespace
