// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading and saving the settings file as a whole, without windows: the file's
// values into a SettingsValues and back, in the order the file is read and
// written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.h"
#include "settings/settings_values.h"

namespace platform {
class ProfileSnapshot;
}  // namespace platform

namespace settings {

// Every read of the file gets a buffer of this many UTF-16 units, so a longer
// value comes back cut to one unit less.
inline constexpr size_t kReadBufferChars = 260;

// Reads one value: the text of `key` in `section`, or `def` when it is missing.
using ProfileReader = std::function<std::u16string(
    std::u16string_view section, std::u16string_view key, std::u16string_view def)>;

// Reads from `file` with a buffer of kReadBufferChars; `file` must outlive
// the reader.
ProfileReader ReaderOf(const platform::ProfileSnapshot& file);

// All values, read key by key in the loading order. A missing key, or one that
// holds no number where a number belongs, reads as "0" or "".
SettingsValues ReadSettings(const ProfileReader& read);

// The values of the file at `path` (read with a buffer of kReadBufferChars).
SettingsValues ReadSettingsFile(const std::string& path);

struct ProfileWrite {
  std::u16string section, key, value;
  bool operator==(const ProfileWrite&) const = default;
};

// The writes of a save, in the order they are made (the log settings are not
// among them).
std::vector<ProfileWrite> SettingsWrites(const SettingsValues& values);

// Saves `values` into the file at `path` as one batch, followed by `more`
// (keys of our own), creating the file's folder if needed. False when the
// file could not be written; it then stays as it was, and `error` (when
// given) says which step failed.
bool WriteSettingsFile(const std::string& path, const SettingsValues& values,
                       const std::vector<ProfileWrite>& more = {},
                       platform::SystemError* error = nullptr);

// Saves only the log settings of `values` (its header template and file
// name), the same way.
bool WriteLogSettingsFile(const std::string& path, const SettingsValues& values,
                          platform::SystemError* error = nullptr);

// What the user is told, followed by the file's path, when a save fails.
inline constexpr std::u16string_view kCannotSaveMessage = u"无法保存设置文件：";

}  // namespace settings
