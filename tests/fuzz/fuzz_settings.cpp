// SPDX-License-Identifier: GPL-3.0-or-later
// The settings loader's value rules on values of any bytes: each read takes
// the next line of the input as the value the file holds (CP936, cut to the
// read buffer). Every value loaded stays inside its range, and a save of what
// was loaded reads back the same (read back as the settings-file functions
// read: blanks at the ends dropped, then one pair of enclosing quotes).
// Entry point under test: settings::ReadSettings, with SettingsWrites.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/codepage.h"
#include "send/content_rules.h"
#include "settings/settings_file.h"

namespace {

using Key = std::pair<std::u16string, std::u16string>;

void Require(bool holds) {
  if (!holds) std::abort();
}

bool IsFlag(int value) {
  return value == 0 || value == 1;
}

void CheckRanges(const settings::SettingsValues& v) {
  constexpr size_t kValueMax = settings::kReadBufferChars - 1;
  Require(IsFlag(v.hexDisplay) && IsFlag(v.hexSend) && IsFlag(v.dgusDecValue));
  Require(v.curTab >= 0 && v.curTab <= 2);
  for (int k = 0; k < settings::kStoreSize; ++k) {
    Require(IsFlag(v.itemHex[k]) && IsFlag(v.itemCrLf[k]));
    Require(v.itemText[k].size() <= kValueMax);
  }
  for (const std::u16string* text :
       {&v.logFileName, &v.insertText, &v.dgusHead, &v.dgusIns, &v.dgusAddr}) {
    Require(text->size() <= kValueMax);
  }
  Require(v.sendText.size() <= send::MAX_SEND_TEXT && v.dgusContent.size() <= send::MAX_SEND_TEXT);
  Require(v.logHeaderAnsi.size() <= settings::kLogHeaderAnsiMax);
  Require(v.logHeaderAnsi.find('\0') == std::string::npos);
}

// What the settings-file functions give back for a stored value.
std::u16string AsRead(std::u16string_view stored) {
  while (!stored.empty() && (stored.front() == u' ' || stored.front() == u'\t')) {
    stored.remove_prefix(1);
  }
  while (!stored.empty() && (stored.back() == u' ' || stored.back() == u'\t')) {
    stored.remove_suffix(1);
  }
  if (stored.size() >= 2 && (stored.front() == u'"' || stored.front() == u'\'') &&
      stored.back() == stored.front()) {
    stored = stored.substr(1, stored.size() - 2);
  }
  return std::u16string(stored.substr(0, settings::kReadBufferChars - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const settings::SettingsValues loaded = settings::ReadSettings(
      [&input](std::u16string_view, std::u16string_view, std::u16string_view def) {
        if (input.empty()) return std::u16string(def);
        const size_t end = input.find('\n');
        std::u16string value = platform::DecodeAnsi(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        value.resize(std::min(value.size(), settings::kReadBufferChars - 1));
        return value;
      });
  CheckRanges(loaded);

  std::map<Key, std::u16string> file;
  for (const settings::ProfileWrite& write : settings::SettingsWrites(loaded)) {
    Require(file.insert({{write.section, write.key}, write.value}).second);
  }
  Require(file.size() == 319);
  // A carriage return inside a value read is a line break to the save: the
  // text is kept up to it.
  if (std::memchr(data, '\r', size) != nullptr) return 0;
  settings::SettingsValues reread = settings::ReadSettings(
      [&file](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
        const auto found = file.find({std::u16string(section), std::u16string(key)});
        return found != file.end() ? AsRead(found->second) : std::u16string(def);
      });
  // The log keys are not saved; everything else comes back.
  settings::SettingsValues expected = loaded;
  expected.logHeader.clear();
  expected.logHeaderAnsi.clear();
  expected.logFileName.clear();
  Require(reread == expected);
  return 0;
}
