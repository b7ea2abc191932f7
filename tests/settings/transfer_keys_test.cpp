// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/transfer_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using settings::TransferOptions;

using Keys = std::map<std::u16string, std::u16string>;  // keys of FILE_TRANSFER

// The file transfer choices are read from key texts, written out and read back, all in memory.
// ReaderOf answers from a map and gives the default for another section or an absent key. It
// refers to the map without copying it, so the map has to live as long as the reader is in use.
settings::ProfileReader ReaderOf(const Keys& keys) {
  return [&keys](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
    if (section != settings::kTransferSection) return std::u16string(def);
    const auto found = keys.find(std::u16string(key));
    return found == keys.end() ? std::u16string(def) : found->second;
  };
}

TEST(TransferKeysTest, ValuesReadBackOrFallBackToTheFirstChoice) {
  struct Case {
    const char* name;
    Keys keys;
    TransferOptions expected;
  };
  const TransferOptions first;
  // Retries are taken from 1 to 99, so 0 and 100 both give the default count instead of the
  // nearest limit. The flags accept 0 and 1.
  const Case cases[] = {
      {"no keys", {}, first},
      {"1K blocks, checksums, a boot ROM's 60 retries",
       {{u"XMODEM_1K", u"1"}, {u"CHECKSUM_ONLY", u"1"}, {u"RETRIES", u"60"}},
       {1, 1, 60}},
      {"the fewest and most retries", {{u"RETRIES", u"1"}}, {0, 0, 1}},
      {"the most retries", {{u"RETRIES", u"99"}}, {0, 0, 99}},
      {"no retries at all", {{u"RETRIES", u"0"}}, first},
      {"retries past the range", {{u"RETRIES", u"100"}}, first},
      {"flags out of range", {{u"XMODEM_1K", u"2"}, {u"CHECKSUM_ONLY", u"7"}}, first},
      {"no numbers", {{u"RETRIES", u"ten"}, {u"XMODEM_1K", u"-1"}}, first},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings::ReadTransferOptions(ReaderOf(c.keys)), c.expected) << c.name;
  }
}

TEST(TransferKeysTest, TheSectionIsWrittenOnlyOnceAChoiceChangedAndReadsBack) {
  // Defaults that were never stored leave the file without the section.
  EXPECT_TRUE(settings::TransferWrites({}, false).empty());
  const TransferOptions changed{1, 0, 25};
  // With the section already stored, the defaults must be written as well, or an earlier choice
  // would stay in force.
  for (const TransferOptions& options : {TransferOptions{}, changed}) {
    const std::vector<settings::ProfileWrite> writes = settings::TransferWrites(options, true);
    ASSERT_FALSE(writes.empty());
    Keys keys;
    for (const settings::ProfileWrite& write : writes) {
      EXPECT_EQ(write.section, settings::kTransferSection);
      keys[write.key] = write.value;
    }
    EXPECT_EQ(settings::ReadTransferOptions(ReaderOf(keys)), options);
    EXPECT_TRUE(settings::TransferStored(ReaderOf(keys)));
  }
  // Once a choice differs from the default, the number of keys written doesn't depend on whether
  // the section existed.
  EXPECT_EQ(settings::TransferWrites(changed, false).size(),
            settings::TransferWrites(changed, true).size());
  // The temporary map lives until the end of this statement, which is long enough for the reader
  // that refers to it.
  EXPECT_FALSE(settings::TransferStored(ReaderOf({})));
}

}  // namespace
