// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/port_map_section.h"

#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/serial/ports/com_ports.h"

namespace settings {

namespace {

// An address or path longer than this is no mapping.
constexpr size_t kValueChars = 1024;

}  // namespace

std::string ReadPortMapSection(const platform::ProfileSnapshot& file) {
  std::string map;
  // Asks for each name by number, so entries come out in ascending order whatever their order in
  // the file; keys with other names are not looked at.
  for (int number = 1; number <= platform::kMaxComNumber; ++number) {
    const std::string name = "COM" + std::to_string(number);
    const std::u16string key(name.begin(), name.end());
    const std::string value =
        platform::EncodeUtf8(file.Get(kPortMapSection, key, u"", kValueChars));
    // The map separates entries with ';', so a value holding one would be split into two entries.
    if (value.empty() || value.find(';') != std::string::npos) continue;
    if (!map.empty()) map += ';';
    map.append(name).append("=").append(value);
  }
  return map;
}

}  // namespace settings
