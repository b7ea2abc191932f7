// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/receive_view_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/profile.h"

namespace {

using platform::CodePage;
using settings::ReceiveViewOptions;

using Keys = std::map<std::u16string, std::u16string>;  // keys of RECEIVE_VIEW

// The receive view's options are read from key texts, turned back into writes and read again,
// mostly without a file. ReaderOf stands in for the settings file: it answers from a map and gives
// the caller's default for another section or an absent key. It holds the map by reference, so the
// map must outlive the reader. The write test feeds ReceiveViewWrites back through such a reader,
// and the last test repeats the trip through a real file.
settings::ProfileReader ReaderOf(const Keys& keys) {
  return [&keys](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
    if (section != settings::kReceiveViewSection) return std::u16string(def);
    const auto found = keys.find(std::u16string(key));
    return found == keys.end() ? std::u16string(def) : found->second;
  };
}

TEST(ReceiveViewKeysTest, ValuesReadBackOrFallBackToTheFirstBehaviour) {
  struct Case {
    const char* name;
    Keys keys;
    ReceiveViewOptions expected;
  };
  // Default-constructed options are what an absent or refused value must fall back to.
  const ReceiveViewOptions first;
  const Case cases[] = {
      {"no keys", {}, first},
      {"every option changed",
       {{u"HISTORY_LINES", u"100000"},
        {u"CODE_PAGE", u"65001"},
        {u"REMOVE_ESCAPES", u"1"},
        {u"TIME_STAMPS", u"1"}},
       {100000, CodePage::kUtf8, 1, 1}},
      {"GB18030 and ten thousand lines",
       {{u"HISTORY_LINES", u"10000"}, {u"CODE_PAGE", u"54936"}},
       {10000, CodePage::kGb18030, 0, 0}},
      {"a history that is no choice", {{u"HISTORY_LINES", u"500"}}, first},
      {"a code page we do not offer", {{u"CODE_PAGE", u"1252"}}, first},
      {"flags other than 0 and 1", {{u"REMOVE_ESCAPES", u"2"}, {u"TIME_STAMPS", u"-1"}}, first},
      {"no numbers",
       {{u"HISTORY_LINES", u"all"}, {u"CODE_PAGE", u"utf8"}, {u"TIME_STAMPS", u"yes"}},
       first},
      {"empty values", {{u"HISTORY_LINES", u""}, {u"CODE_PAGE", u""}}, first},
      {"digits followed by text", {{u"HISTORY_LINES", u"10000x"}}, first},
  };
  for (const Case& c : cases) {
    // Keys are judged one by one: in the GB18030 case the two flags are absent and read as 0,
    // while the history and code page are taken.
    EXPECT_EQ(settings::ReadReceiveViewOptions(ReaderOf(c.keys)), c.expected) << c.name;
  }
}

TEST(ReceiveViewKeysTest, TheSectionIsWrittenOnceAnOptionChangedAndReadsBack) {
  struct Case {
    const char* name;
    ReceiveViewOptions options;
    bool stored;
    size_t writes;
  };
  // Defaults are left out of a file that has no section yet. Once the section is stored they must
  // be written too, or the older values there would come back at the next load. A write carries
  // all four keys, even when one option changed.
  const Case cases[] = {
      {"first behaviour, nothing stored", {}, false, 0},
      {"first behaviour, stored before", {}, true, 4},
      {"history changed", {100000, CodePage::kCp936, 0, 0}, false, 4},
      {"code page changed", {200, CodePage::kGb18030, 0, 0}, false, 4},
      {"escapes removed", {200, CodePage::kCp936, 1, 0}, false, 4},
      {"time stamps", {200, CodePage::kCp936, 0, 1}, false, 4},
  };
  for (const Case& c : cases) {
    const std::vector<settings::ProfileWrite> writes =
        settings::ReceiveViewWrites(c.options, c.stored);
    // The count is asserted first because collecting the writes in a map would hide a key written
    // twice.
    ASSERT_EQ(writes.size(), c.writes) << c.name;
    Keys keys;
    for (const settings::ProfileWrite& write : writes) {
      EXPECT_EQ(write.section, settings::kReceiveViewSection);
      keys[write.key] = write.value;
    }
    // The case without writes passes here as well: an empty map reads as the defaults, which are
    // that case's options.
    EXPECT_EQ(settings::ReadReceiveViewOptions(ReaderOf(keys)), c.options) << c.name;
    EXPECT_EQ(settings::ReceiveViewStored(ReaderOf(keys)), c.writes > 0) << c.name;
  }
}

TEST(ReceiveViewKeysTest, TheSaveAddsTheSectionAfterTheDesignsKeys) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "receive_view_keys_test.ini";
  // The path is the same on each run, and a save works on the file it finds, so a leftover has to
  // go first.
  std::filesystem::remove(path);
  const ReceiveViewOptions options{10000, CodePage::kUtf8, 1, 0};
  ASSERT_TRUE(settings::WriteSettingsFile(path.string(), settings::SettingsValues{},
                                          settings::ReceiveViewWrites(options, false)));
  // The snapshot is taken after the save, so it holds the new section.
  const platform::ProfileSnapshot file(path.string());
  EXPECT_EQ(settings::ReadReceiveViewOptions(settings::ReaderOf(file)), options);
  // The added section must not disturb the settings' own keys, which were saved as defaults.
  EXPECT_EQ(settings::ReadSettingsFile(path.string()), settings::SettingsValues{});
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Comparing where the two headers stand checks the order of the sections in the file.
  EXPECT_GT(text.find("[RECEIVE_VIEW]"), text.find("[DGUS_SEND_CONFIG]"));
  std::filesystem::remove(path);
}

}  // namespace
