#pragma once
// Where the program file lives, and the settings file beside it.
#include <string>

namespace platform {

// Full path of the running program file ("" if it cannot be found).
std::string ProgramFilePath();

// The program file's folder followed by "/Quilvan.ini".
std::string SettingsFilePath();

// True when a regular file exists at `path`.
bool FileExists(const std::string& path);

}  // namespace platform
