// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program file lives, and where its settings file lives.
#include <string>

namespace platform {

// Full path of the running program file ("" if it cannot be found).
std::string ProgramFilePath();

// The name of the settings file in whichever folder holds it.
inline constexpr char kSettingsFileName[] = "Quilvan.ini";

// What decides where the settings file lives; SettingsFilePath gathers these
// from the process and ChooseSettingsFilePath applies the rule.
struct SettingsLocation {
  std::string overrideFolder;  // QUILVANE_SETTINGS_DIR
  std::string programFolder;   // the program file's folder
  bool programFolderWritable = false;
  bool settingsFileBesideProgram = false;  // a Quilvan.ini already in that folder
  std::string xdgConfigHome;               // XDG_CONFIG_HOME
  std::string home;                        // HOME, else the user's home from the password database
};

// The settings file's path under the rule:
//  1. in the folder QUILVANE_SETTINGS_DIR names, when it is set (a portable or
//     test setup that keeps its settings elsewhere);
//  2. beside the program file, when the user may write the program's folder
//     and it is a folder of the user's own (a copy unpacked there), or a
//     Quilvan.ini already stands in it;
//  3. otherwise in quilvane/ under $XDG_CONFIG_HOME, or under ~/.config when
//     that is unset or not an absolute path: a program installed under /usr
//     or /opt writes nothing there, even when root runs it;
//  4. beside the program file when no home folder is known either.
std::string ChooseSettingsFilePath(const SettingsLocation& location);

// True for a folder under /usr or /opt, where the package manager installs.
bool IsSystemProgramFolder(const std::string& folder);

// The settings file's path for this process. The main window asks once, at
// start-up, and uses that path for every read and write.
std::string SettingsFilePath();

// Creates the folder that is to hold `filePath`, with its missing parents
// (new folders private to the user). True when the folder exists afterwards.
bool CreateFolderFor(const std::string& filePath);

// True when a regular file exists at `path`.
bool FileExists(const std::string& path);

}  // namespace platform
