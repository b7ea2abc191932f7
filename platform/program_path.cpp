// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The text before the last slash: "/usr/bin/x" gives "/usr/bin", "/x" gives "/" and a bare "x"
// gives ".". An empty path also gives ".", so when ProgramFilePath finds nothing the settings rule
// works on the current folder.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string HomeFromPasswordDatabase() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r answers 0 with a null result when the user simply has no entry, so both are tested.
  // The entry's strings lie in the buffer; returning a std::string copies the folder out before
  // the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

std::string ProgramFilePath() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the string is built from the count it returned.
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string ChooseSettingsFilePath(const SettingsLocation& location) {
  if (!location.overrideFolder.empty()) {
    return InFolder(location.overrideFolder, kSettingsFileName);
  }
  std::string beside = InFolder(location.programFolder, kSettingsFileName);
  // Write permission alone is not enough under /usr or /opt: root can write there, so a settings
  // file must already stand beside the program for that folder to be chosen.
  if (location.programFolderWritable &&
      (location.settingsFileBesideProgram || !IsSystemProgramFolder(location.programFolder))) {
    return beside;
  }
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
  std::string configHome = location.xdgConfigHome;
  // An unset variable arrives here as an empty string, fails this test too and so takes the same
  // way as a relative path.
  if (!configHome.starts_with('/')) {
    if (location.home.empty()) return beside;
    configHome = InFolder(location.home, ".config");
  }
  return InFolder(InFolder(configHome, "quilvane"), kSettingsFileName);
}

bool IsSystemProgramFolder(const std::string& folder) {
  for (const std::string_view prefix : {"/usr", "/opt"}) {
    // The prefix must end at a folder boundary: "/usr" and "/usr/bin" match, "/usrdata" does not.
    if (folder.starts_with(prefix) &&
        (folder.size() == prefix.size() || folder[prefix.size()] == '/')) {
      return true;
    }
  }
  return false;
}

std::string SettingsFilePath() {
  SettingsLocation location;
  location.overrideFolder = Environment("QUILVANE_SETTINGS_DIR");
  location.programFolder = FolderOf(ProgramFilePath());
  location.programFolderWritable = access(location.programFolder.c_str(), W_OK) == 0;
  location.settingsFileBesideProgram =
      FileExists(InFolder(location.programFolder, kSettingsFileName));
  location.xdgConfigHome = Environment("XDG_CONFIG_HOME");
  location.home = Environment("HOME");
  if (location.home.empty()) location.home = HomeFromPasswordDatabase();
  return ChooseSettingsFilePath(location);
}

// Each recursive call works on a shorter path, and the recursion ends at a folder that exists, "/"
// or ".". For a/b/file with neither folder there, the inner call makes a, then this one makes a/b.
bool CreateFolderFor(const std::string& filePath) {
  const std::string folder = FolderOf(filePath);
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  // The parents first; a folder that others made meanwhile is as good.
  if (folder != "/" && folder != "." && !CreateFolderFor(folder)) return false;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST may also mean that a plain file has the name, so a second stat decides.
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
