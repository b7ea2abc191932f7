// Which command-line arguments the program answers itself.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ArgumentsCase {
  std::vector<const char*> arguments;  // after the program name
  app::StartAction action;
};

class ActionForArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ActionForArgumentsTest, DecidesTheStart) {
  std::vector<const char*> argv = {"quilvane"};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  EXPECT_EQ(app::ActionForArguments(static_cast<int>(argv.size()), argv.data()), GetParam().action);
}

using enum app::StartAction;
INSTANTIATE_TEST_SUITE_P(
    Arguments, ActionForArgumentsTest,
    testing::Values(ArgumentsCase{{}, kRunWindow}, ArgumentsCase{{"--version"}, kPrintVersion},
                    ArgumentsCase{{"--help"}, kPrintHelp},
                    // Other arguments are ignored, before or after ours.
                    ArgumentsCase{{"COM3", "--version"}, kPrintVersion},
                    ArgumentsCase{{"--help", "extra"}, kPrintHelp},
                    // The first of the two decides.
                    ArgumentsCase{{"--help", "--version"}, kPrintHelp},
                    ArgumentsCase{{"--version", "--help"}, kPrintVersion},
                    // Only the exact spellings count.
                    ArgumentsCase{{"-h"}, kRunWindow}, ArgumentsCase{{"-v"}, kRunWindow},
                    ArgumentsCase{{"-version"}, kRunWindow}, ArgumentsCase{{"--Help"}, kRunWindow},
                    ArgumentsCase{{"--versions"}, kRunWindow},
                    ArgumentsCase{{"--help=all"}, kRunWindow},
                    // Qt's own options stay Qt's.
                    ArgumentsCase{{"-platform", "offscreen"}, kRunWindow},
                    // After "--" nothing is an option.
                    ArgumentsCase{{"--", "--version"}, kRunWindow},
                    ArgumentsCase{{"--help", "--"}, kPrintHelp}));

}  // namespace
