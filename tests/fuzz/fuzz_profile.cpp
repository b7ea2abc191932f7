// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file of any bytes: reading never fails, stays within its buffer,
// and a write keeps what it wrote readable while the rest stays readable too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/profile.h"

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    char name[] = "/tmp/qv_fuzz_profile_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name) + ".ini";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = FilePath();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  static const char16_t* const kSections[] = {u"COMCONFIG", u"MUL_SEND_CONFIG_P03", u"S", u""};
  static const char16_t* const kKeys[] = {u"COM_NUM", u"SEND_CONTENT05", u"K", u""};
  for (const char16_t* section : kSections) {
    for (const char16_t* key : kKeys) {
      const std::u16string value = platform::GetProfileString(section, key, u"dflt", 260, path);
      if (value.size() > 259) std::abort();
    }
  }
  if (platform::WriteProfileString(u"MUL_SEND_CONFIG_P03", u"SEND_CONTENT05", u"AT+中文", path)) {
    if (platform::GetProfileString(u"MUL_SEND_CONFIG_P03", u"SEND_CONTENT05", u"", 260, path) !=
        u"AT+中文") {
      std::abort();
    }
  }
  std::remove(path.c_str());
  return 0;
}
