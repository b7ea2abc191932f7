// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings file lives: the rule on its inputs, the process's own
// answer, and the creation of the folder that is to hold it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/program_path.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsLocation;

// Checks the choice of the settings path at two levels. ChooseSettingsFilePath gets hand-filled
// SettingsLocation values, so the folders named in the table need not exist, while
// SettingsFilePath answers for the running test program, with ScopedEnv changing the environment
// around each call. CreateFolderFor is then tried on real folders below a temporary root, which is
// removed after the test.
struct LocationCase {
  const char* name;
  SettingsLocation location;
  const char* expected;
};

// The rows fix this order: the override; the program's folder, if it is writable and is either the
// user's own or already holds Quilvan.ini; an absolute XDG_CONFIG_HOME; .config under the home;
// and the program's folder again when there is no home. So a writable /opt/quilvane/bin without
// the file gives /root/.cfg/quilvane, and with the file it is used itself.
TEST(SettingsPathRuleTest, ChoosesTheFolderByTheRule) {
  // {override, program folder, writable, Quilvan.ini beside, XDG_CONFIG_HOME, home}
  const LocationCase cases[] = {
      {"override wins over everything",
       {"/tmp/qv", "/opt/quilvane/bin", true, true, "/home/u/.cfg", "/home/u"},
       "/tmp/qv/Quilvan.ini"},
      {"override with a trailing slash",
       {"/tmp/qv/", "/opt/quilvane/bin", false, false, "", "/home/u"},
       "/tmp/qv/Quilvan.ini"},
      {"writable folder of the user's own keeps the file beside the program",
       {"", "/home/u/tools/quilvane", true, false, "/home/u/.cfg", "/home/u"},
       "/home/u/tools/quilvane/Quilvan.ini"},
      {"a folder named like /usr that is not under it is the user's own",
       {"", "/usr2/bin", true, false, "", "/home/u"},
       "/usr2/bin/Quilvan.ini"},
      {"read-only folder of the user's own, no file: XDG",
       {"", "/home/u/ro", false, false, "", "/home/u"},
       "/home/u/.config/quilvane/Quilvan.ini"},
      {"read-only folder with a file beside it: the file cannot be saved there",
       {"", "/home/u/ro", false, true, "", "/home/u"},
       "/home/u/.config/quilvane/Quilvan.ini"},
      {"system-wide program, XDG_CONFIG_HOME set",
       {"", "/usr/bin", false, false, "/home/u/.cfg", "/home/u"},
       "/home/u/.cfg/quilvane/Quilvan.ini"},
      {"system-wide program, XDG_CONFIG_HOME unset",
       {"", "/usr/bin", false, false, "", "/home/u"},
       "/home/u/.config/quilvane/Quilvan.ini"},
      {"a relative XDG_CONFIG_HOME is ignored",
       {"", "/usr/bin", false, false, "cfg", "/home/u"},
       "/home/u/.config/quilvane/Quilvan.ini"},
      {"root runs /usr/bin/quilvane: root's home, not /usr/bin",
       {"", "/usr/bin", true, false, "", "/root"},
       "/root/.config/quilvane/Quilvan.ini"},
      {"root runs a program under /usr/local",
       {"", "/usr/local/bin", true, false, "", "/"},
       "/.config/quilvane/Quilvan.ini"},
      {"root runs a program under /opt",
       {"", "/opt/quilvane/bin", true, false, "/root/.cfg", "/root"},
       "/root/.cfg/quilvane/Quilvan.ini"},
      {"a Quilvan.ini an administrator put beside a writable /opt program stays in use",
       {"", "/opt/quilvane/bin", true, true, "", "/root"},
       "/opt/quilvane/bin/Quilvan.ini"},
      {"no home at all: beside the program after all",
       {"", "/usr/bin", false, false, "", ""},
       "/usr/bin/Quilvan.ini"},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as exact text, so slashes count: "/tmp/qv/" must not give a double slash, and the
    // home "/" gives "/.config".
    EXPECT_EQ(platform::ChooseSettingsFilePath(c.location), c.expected);
  }
}

// Sets an environment variable for the scope, or removes it (nullopt).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before setenv or unsetenv runs, because either may invalidate the
    // pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Just the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* name_;
  // Empty means that the variable was not set, which the destructor restores by removing it. A
  // variable set to an empty string is kept apart from that.
  std::optional<std::string> old_;
};

TEST(SettingsPathRuleTest, ProcessAnswerFollowsTheEnvironment) {
  const std::string program = platform::ProgramFilePath();
  // Cut before the last slash, so the expected paths below add their own.
  const std::string folder = program.substr(0, program.rfind('/'));
  ASSERT_EQ(access(folder.c_str(), W_OK), 0) << "the test expects its build folder writable";
  {
    // The braces end the object's life, so the old value is back before the next block starts.
    ScopedEnv override("QUILVANE_SETTINGS_DIR", "/tmp/qv-elsewhere");
    EXPECT_EQ(platform::SettingsFilePath(), "/tmp/qv-elsewhere/Quilvan.ini");
  }
  {
    ScopedEnv override("QUILVANE_SETTINGS_DIR", std::nullopt);
    // Set to a usable absolute path, so the check would fail if XDG_CONFIG_HOME came before the
    // program's folder.
    ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/qv-xdg");
    EXPECT_EQ(platform::SettingsFilePath(), folder + "/Quilvan.ini")
        << "a writable program folder keeps the file beside the program";
  }
  {
    ScopedEnv override("QUILVANE_SETTINGS_DIR", "");
    EXPECT_EQ(platform::SettingsFilePath(), folder + "/Quilvan.ini") << "empty counts as unset";
  }
}

class CreateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv_folder_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(CreateFolderTest, MakesTheMissingFoldersPrivate) {
  // Two levels are missing under the fresh root, so one call has to make both, the outer one
  // first.
  const fs::path file = root_ / ".config" / "quilvane" / "Quilvan.ini";
  ASSERT_TRUE(platform::CreateFolderFor(file.string()));
  for (const fs::path& made : {root_ / ".config", root_ / ".config" / "quilvane"}) {
    SCOPED_TRACE(made.string());
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits. Folders made with the common mode 0777 and a umask of 022
    // would show 0755 here.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_FALSE(fs::exists(file)) << "only the folders are made";
  EXPECT_TRUE(platform::CreateFolderFor(file.string())) << "an existing folder is fine";
}

TEST_F(CreateFolderTest, AFileInTheFolderPlaceFails) {
  // The temporary stream closes at the end of this statement, so the file is in place for both
  // calls.
  std::ofstream(root_ / "quilvane") << "not a folder";
  EXPECT_FALSE(platform::CreateFolderFor((root_ / "quilvane" / "Quilvan.ini").string()));
  // Here the file stands in the place of a parent folder and not of the last one, so the failure
  // arises a level higher and must still be passed on.
  EXPECT_FALSE(platform::CreateFolderFor((root_ / "quilvane" / "deeper" / "Quilvan.ini").string()));
}

}  // namespace
