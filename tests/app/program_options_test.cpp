// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself with --version and --help, started as a user starts it
// from a terminal but with no display at all: it must answer and exit 0
// without touching Qt's display, a window or its settings file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/testkit/spawn_with_output.h"

namespace {

struct ProgramRun {
  int status = -1;  // exit status, or -1 when it did not exit by itself
  std::string out;
  std::string err;
};

class ProgramOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv-program-options-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs the program with `arguments`, its standard output going to
  // `outPath` (a file in the test's folder by default), in an environment
  // without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM. Kills it when it
  // has not exited after 10 s, as a program that opened its window would not.
  ProgramRun RunProgram(std::vector<std::string> arguments, std::string outPath = {}) {
    if (outPath.empty()) outPath = dir / "out";
    const std::string errPath = dir / "err";
    std::vector<char*> argv = {const_cast<char*>(QV_PROGRAM_PATH)};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string settings = "QUILVANE_SETTINGS_DIR=" + (dir / "settings").string();
    std::string home = "HOME=" + dir.string();
    char path[] = "PATH=/usr/bin:/bin";
    char* envp[] = {settings.data(), home.data(), path, nullptr};
    std::filesystem::create_directory(dir / "settings");

    const pid_t pid = qvtest::SpawnWithOutput(argv.data(), envp, outPath, errPath);
    ProgramRun run;
    if (pid == -1) {
      ADD_FAILURE() << "cannot start " << QV_PROGRAM_PATH;
      return run;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program was still running after 10 s";
        return run;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (outPath.rfind("/dev/", 0) != 0) run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
  }

  static std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  bool SettingsFolderEmpty() const { return std::filesystem::is_empty(dir / "settings"); }

  std::filesystem::path dir;
};

TEST_F(ProgramOptionsTest, VersionPrintsTheProjectVersion) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, {"COM1", "--version", "--help"}}) {
    SCOPED_TRACE(arguments.size());
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("Quilvane " QV_PROJECT_VERSION "\nLicence: GPL-3.0-or-later", 0), 0u)
        << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(SettingsFolderEmpty());
  }
}

TEST_F(ProgramOptionsTest, HelpPrintsTheUsageAndTheEnvironment) {
  const ProgramRun run = RunProgram({"--help"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("Usage: quilvane [--help | --version]\n", 0), 0u) << run.out;
  for (const char* word : {"QUILVANE_PORTS", "QUILVANE_SETTINGS_DIR", "Quilvan.ini", "dialout",
                           "qv_devsim", "quilvane(1)"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(SettingsFolderEmpty());
}

// A text that cannot be written is a failure a script can see.
TEST_F(ProgramOptionsTest, UnwritableOutputFails) {
  for (const char* option : {"--version", "--help"}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(RunProgram({option}, "/dev/full").status, 1);
  }
}

// Without our options the program goes on to the window, for which there is
// no display here: it says so and exits 1, where Qt would abort with a core
// dump. Qt's own -platform option names a display.
TEST_F(ProgramOptionsTest, OtherArgumentsWithoutADisplayExitWithAMessage) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--versions"}, {"COM1", "-platform"}}) {
    SCOPED_TRACE(arguments.size());
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("quilvane: no display found: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(SettingsFolderEmpty());
  }
}

}  // namespace
