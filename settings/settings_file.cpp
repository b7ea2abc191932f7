// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <cerrno>

#include "platform/profile.h"
#include "platform/program_path.h"
#include "send/ansi_text.h"
#include "send/content_rules.h"
#include "settings/settings_keys.h"
#include "settings/value_text.h"

namespace settings {

namespace {

// Moves a whole SettingsValues between memory and the settings file by walking the key tables.
// Loading asks a ProfileReader callback for each text and lets the row's kind decide how that text
// becomes a field. Saving first turns the values into a list of ProfileWrite entries and only then
// commits the list as one batch, so building it touches no file. The log rows are loaded with the
// rest but saved by a function of their own.
constexpr std::u16string_view kNumberDefault = u"0";
constexpr std::u16string_view kTextDefault = u"";
constexpr int kReadableTabs = 3;  // the help tab is not brought back

int ReadValueOfKind(ValueKind kind, int number) {
  switch (kind) {
    case ValueKind::kFlag:
      return number != 0 ? 1 : 0;
    case ValueKind::kTabIndex: {
      // The remainder takes the sign of the dividend, so it can be negative: 5 gives 2, 3 gives 0,
      // and -1 stays -1, which the next line turns into 0.
      const int tab = number % kReadableTabs;
      return tab < 0 ? 0 : tab;
    }
    default:
      return number;
  }
}

// Goes to the ANSI code page and back, so the field already shows the replacement for a character
// the code page cannot hold.
std::u16string ThroughAnsi(std::u16string_view text) {
  return send::FromSystemAnsi(send::ToSystemAnsi(text));
}

// The kind selects which member pointer is followed: `number` for the three numeric kinds, `text`
// for the others. A row leaves the unused pointer null, so its kind and its pointer must agree.
void ReadKey(const KeyRow& row, const ProfileReader& read, SettingsValues& values) {
  switch (row.kind) {
    case ValueKind::kNumber:
    case ValueKind::kFlag:
    case ValueKind::kTabIndex:
      values.*row.number =
          ReadValueOfKind(row.kind, ReadNumber(read(row.section, row.key, kNumberDefault)));
      return;
    case ValueKind::kText:
      values.*row.text = read(row.section, row.key, kTextDefault);
      return;
    case ValueKind::kAnsiText:
      values.*row.text = ThroughAnsi(read(row.section, row.key, kTextDefault));
      return;
    case ValueKind::kMultiLineText: {
      // A missing count reads as "0", and JoinLines then gives back the first line alone.
      const int lineBreaks = ReadNumber(read(row.section, row.countKey, kNumberDefault));
      values.*row.text =
          JoinLines(read(row.section, row.key, kTextDefault), lineBreaks, send::MAX_SEND_TEXT);
      return;
    }
  }
}

// Only appends to `writes`. The order of the calls is therefore the order of the writes.
void WriteKey(const KeyRow& row, const SettingsValues& values, std::vector<ProfileWrite>& writes) {
  const std::u16string section(row.section);
  switch (row.kind) {
    case ValueKind::kNumber:
    case ValueKind::kFlag:
    case ValueKind::kTabIndex:
      // The number is written as it stands, because limits are applied only when reading: a curTab
      // of 3 is saved as "3" and read back as 0.
      writes.push_back(
          {section, std::u16string(row.key), FormatNumber(row.format, values.*row.number)});
      return;
    case ValueKind::kText:
    case ValueKind::kAnsiText:
      writes.push_back({section, std::u16string(row.key), QuoteForProfile(values.*row.text)});
      return;
    case ValueKind::kMultiLineText: {
      // One field becomes two writes, the first line and the count of breaks. ReadKey needs both
      // keys to rebuild the text.
      const StoredLines stored = SplitLines(values.*row.text);
      writes.push_back({section, std::u16string(row.key), QuoteForProfile(stored.firstLine)});
      writes.push_back(
          {section, std::u16string(row.countKey), FormatNumber(row.format, stored.lineBreaks)});
      return;
    }
  }
}

// Calls `visit(section, key, command)` for each key of the store's group, page by page.
template <class Visit>
void ForEachStoreKey(const StoreKeyRow& group, Visit visit) {
  for (int page = 0; page < kStoreSize / kStorePlaces; ++page) {
    const std::u16string section = StoreSection(page);
    for (int place = 0; place < kStorePlaces; ++place) {
      // The command number counts through the pages: page 3, place 7 visits command 37 under
      // section MUL_SEND_CONFIG_P03.
      visit(section, StoreKey(group.keyPrefix, place), page * kStorePlaces + place);
    }
  }
}

// The header template in force is what its ANSI field holds: the ANSI form cut
// to the field, and the text of that.
void FitLogHeader(SettingsValues& values) {
  const std::string ansi = send::ToSystemAnsi(values.logHeader);
  values.logHeaderAnsi = std::string(CutAnsiToFit(ansi, kLogHeaderAnsiMax));
  // The fitted form is a prefix of `ansi`, so equal sizes mean that nothing was dropped and the
  // text can stay. After a cut the text is made again from the shorter bytes, which keeps both
  // fields in step.
  if (values.logHeaderAnsi.size() != ansi.size()) {
    values.logHeader = send::FromSystemAnsi(values.logHeaderAnsi);
  }
}

}  // namespace

SettingsValues ReadSettings(const ProfileReader& read) {
  SettingsValues values;
  for (const KeyRow* row : kLoadBeforeStore) ReadKey(*row, read, values);
  for (const StoreKeyRow& group : kStoreKeys) {
    ForEachStoreKey(
        group, [&](const std::u16string& section, const std::u16string& key, int command) {
          if (group.kind == ValueKind::kText) {
            (values.*group.texts)[command] = read(section, key, kTextDefault);
          } else {
            (values.*group.flags)[command] =
                ReadValueOfKind(group.kind, ReadNumber(read(section, key, kNumberDefault)));
          }
        });
  }
  for (const KeyRow* row : kAfterStore) ReadKey(*row, read, values);
  // Must come after the first loop, which loads logHeader. No key row feeds logHeaderAnsi; it is
  // filled here.
  FitLogHeader(values);
  return values;
}

ProfileReader ReaderOf(const platform::ProfileSnapshot& file) {
  return [&file](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
    return file.Get(section, key, def, kReadBufferChars);
  };
}

SettingsValues ReadSettingsFile(const std::string& path) {
  const platform::ProfileSnapshot file(path);
  // The reader refers to the local snapshot. It is gone before the snapshot is, and the result
  // holds plain values only.
  return ReadSettings(ReaderOf(file));
}

// Makes 319 writes: 13 from the 12 rows before the store, 300 for the store, and 6 from the 5 rows
// after it. A multi-line row counts twice because of its count key.
std::vector<ProfileWrite> SettingsWrites(const SettingsValues& values) {
  std::vector<ProfileWrite> writes;
  for (const KeyRow* row : kSaveBeforeStore) WriteKey(*row, values, writes);
  for (const StoreKeyRow& group : kStoreKeys) {
    ForEachStoreKey(
        group, [&](const std::u16string& section, const std::u16string& key, int command) {
          writes.push_back({section, key,
                            group.kind == ValueKind::kText
                                ? QuoteForProfile((values.*group.texts)[command])
                                : FormatNumber(group.format, (values.*group.flags)[command])});
        });
  }
  for (const KeyRow* row : kAfterStore) WriteKey(*row, values, writes);
  return writes;
}

namespace {

bool CommitWrites(const std::string& path, const std::vector<ProfileWrite>& writes,
                  platform::SystemError* error) {
  platform::SystemError failure;
  // Cleared so that a value left by an earlier call is not reported as the reason. If the folder
  // cannot be made and errno is still 0, ENOTDIR stands in.
  errno = 0;
  if (!platform::CreateFolderFor(path)) {
    failure = {"mkdir", errno != 0 ? errno : ENOTDIR};
  } else {
    platform::ProfileBatch batch(path);
    bool queued = true;
    for (const ProfileWrite& write : writes) {
      // After the first refused write the rest are skipped, and the batch is dropped without a
      // commit.
      queued = queued && batch.Write(write.section, write.key, write.value);
    }
    if (!queued) {
      failure = {"write (a name the file cannot hold)", 0};
    } else if (batch.Commit(&failure)) {
      return true;
    }
  }
  // Reached only on failure; after a successful commit the caller's `error` is left untouched.
  if (error != nullptr) *error = failure;
  return false;
}

}  // namespace

bool WriteSettingsFile(const std::string& path, const SettingsValues& values,
                       const std::vector<ProfileWrite>& more, platform::SystemError* error) {
  std::vector<ProfileWrite> writes = SettingsWrites(values);
  // Joined to the same list, so the extra keys go through the same commit as the settings.
  writes.insert(writes.end(), more.begin(), more.end());
  return CommitWrites(path, writes, error);
}

bool WriteLogSettingsFile(const std::string& path, const SettingsValues& values,
                          platform::SystemError* error) {
  std::vector<ProfileWrite> writes;
  for (const KeyRow* row : kLogSettingsKeys) WriteKey(*row, values, writes);
  return CommitWrites(path, writes, error);
}

}  // namespace settings
