// SPDX-License-Identifier: GPL-3.0-or-later
// Which command-line arguments the program answers itself.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks which start action the arguments choose, when a display counts as named, and what the
// version and help texts contain. The argument cases form a parameterised suite, so each runs as a
// test of its own, while the display cases share one test and a loop. Both build an argv with a
// program name in front, as main would receive it. The text tests look for fixed phrases rather
// than comparing the whole output.
struct ArgumentsCase {
  std::vector<const char*> arguments;  // after the program name
  app::StartAction action;
};

// Has no state of its own; it only ties the parameter type to the suite so that the test body can
// call GetParam.
class ActionForArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ActionForArgumentsTest, DecidesTheStart) {
  // Stands in the place of argv[0], so the arguments under test begin at index 1.
  std::vector<const char*> argv = {"quilvane"};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  // The vector has no closing null pointer, unlike the argv of main, so the count alone marks its
  // end.
  EXPECT_EQ(app::ActionForArguments(static_cast<int>(argv.size()), argv.data()), GetParam().action);
}

using enum app::StartAction;
// TEST_P only defines the test body; the cases listed here are what make it run. A new spelling or
// order of arguments needs just another entry.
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

struct DisplayCase {
  const char* name;
  app::DisplayEnvironment environment;  // {QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY}
  std::vector<const char*> arguments;   // after the program name
  bool named;
};

TEST(DisplayNamedTest, FindsADisplayInTheEnvironmentOrQtsOptions) {
  // An option counts only together with its value: "-platform" followed by "offscreen" names a
  // display, but either of them alone does not.
  const DisplayCase cases[] = {
      {"nothing at all", {}, {}, false},
      {"empty variables count as unset", {"", "", ""}, {}, false},
      {"X11", {nullptr, ":0", nullptr}, {}, true},
      {"Wayland", {nullptr, nullptr, "wayland-0"}, {}, true},
      {"a platform chosen", {"offscreen", nullptr, nullptr}, {}, true},
      {"Qt's -platform option", {}, {"-platform", "offscreen"}, true},
      {"Qt's option with two dashes", {}, {"--platform", "offscreen"}, true},
      {"Qt's -display option", {}, {"-display", ":1"}, true},
      {"an option without its value", {}, {"-platform"}, false},
      {"other arguments", {}, {"COM3", "-h", "--versions"}, false},
      {"the option's value alone", {}, {"offscreen"}, false},
  };
  for (const DisplayCase& c : cases) {
    // All cases share the one expectation below, so the name in the trace is what tells which of
    // them failed.
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv = {"quilvane"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(app::DisplayNamed(static_cast<int>(argv.size()), argv.data(), c.environment),
              c.named);
  }
}

TEST(VersionTextTest, FirstLineIsTheVersionThenTheLicence) {
  const std::string text = app::VersionText();
  // QV_PROJECT_VERSION has to be a string literal, since it is joined to "Quilvane " by standing
  // next to it.
  EXPECT_EQ(text.substr(0, text.find('\n')), "Quilvane " QV_PROJECT_VERSION);
  // The line break in the searched text makes sure that the licence starts a line of its own after
  // the first.
  EXPECT_NE(text.find("\nLicence: GPL-3.0-or-later"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

TEST(HelpTextTest, NamesEveryWayToConfigureThePorts) {
  const std::string text = app::HelpText();
  for (const char* word : {"rfc2217://", "tcp://", "[PORTMAP]", "[PORT_WATCH]", "AUTO_REOPEN",
                           "QUILVANE_PORTS", "QUILVANE_SETTINGS_DIR", "XDG_CONFIG_HOME", "DISPLAY",
                           "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "/usr"}) {
    // A missing word does not end the loop, so one run reports every word that is absent, each by
    // name.
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

}  // namespace
