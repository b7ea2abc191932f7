// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/receive_view_keys.h"

#include <algorithm>
#include <string>

#include "settings/value_text.h"

namespace settings {

namespace {

// Code pages are kept by their Windows numbers, which a user of the file knows.
using platform::CodePageChoice;
using platform::kCodePageChoices;

constexpr std::u16string_view kHistoryKey = u"HISTORY_LINES";
constexpr std::u16string_view kCodePageKey = u"CODE_PAGE";
constexpr std::u16string_view kRemoveEscapesKey = u"REMOVE_ESCAPES";
constexpr std::u16string_view kTimeStampsKey = u"TIME_STAMPS";
constexpr std::u16string_view kKeys[] = {kHistoryKey, kCodePageKey, kRemoveEscapesKey,
                                         kTimeStampsKey};

constexpr std::u16string_view kMissing = u"\x01";  // no key holds this

// The number `key` holds, or nullopt when it is missing or not a number.
bool ReadWholeNumber(const ProfileReader& read, std::u16string_view key, int& number) {
  const std::u16string text = read(kReceiveViewSection, key, kMissing);
  if (text.empty() || text == kMissing) return false;
  // Digits only, so a sign, a space or a hex prefix makes the value unusable; `number` then keeps
  // what the caller put there.
  if (!std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    return false;
  }
  number = ReadNumber(text);
  return true;
}

// Only 1 turns a flag on; a missing key, malformed text or another number such as 2 gives 0. The
// result is assigned over the option, so this matches the defaults only while they are 0.
int ReadFlag(const ProfileReader& read, std::u16string_view key) {
  int number = 0;
  return ReadWholeNumber(read, key, number) && number == 1 ? 1 : 0;
}

}  // namespace

ReceiveViewOptions ReadReceiveViewOptions(const ProfileReader& read) {
  ReceiveViewOptions options;
  int number = 0;
  // Only the listed choices count: 10000 is taken, 5000 leaves the default of 200.
  if (ReadWholeNumber(read, kHistoryKey, number) &&
      std::find(std::begin(kHistoryChoices), std::end(kHistoryChoices), number) !=
          std::end(kHistoryChoices)) {
    options.historyLines = number;
  }
  if (ReadWholeNumber(read, kCodePageKey, number)) {
    // The file holds the number, the option the enum value; a number not in the table leaves
    // kCp936.
    for (const CodePageChoice& known : kCodePageChoices) {
      if (known.number == number) options.codePage = known.page;
    }
  }
  options.removeEscapes = ReadFlag(read, kRemoveEscapesKey);
  options.timeStamps = ReadFlag(read, kTimeStampsKey);
  return options;
}

bool ReceiveViewStored(const ProfileReader& read) {
  // One key is enough, and it need not hold a usable value: only the missing marker counts as
  // absent.
  return std::any_of(std::begin(kKeys), std::end(kKeys), [&read](std::u16string_view key) {
    return read(kReceiveViewSection, key, kMissing) != kMissing;
  });
}

std::vector<ProfileWrite> ReceiveViewWrites(const ReceiveViewOptions& options, bool stored) {
  if (!stored && options == ReceiveViewOptions{}) return {};
  // Starts from the table's first number, so a page the table does not list is written as that
  // one.
  int codePage = kCodePageChoices[0].number;
  for (const CodePageChoice& known : kCodePageChoices) {
    if (known.page == options.codePage) codePage = known.number;
  }
  const std::u16string section(kReceiveViewSection);
  auto write = [&section](std::u16string_view key, int value) {
    return ProfileWrite{section, std::u16string(key), FormatNumber(NumberFormat::kDecimal, value)};
  };
  // All four keys go out together, so an option back at its default replaces the older value in
  // the file.
  return {write(kHistoryKey, options.historyLines), write(kCodePageKey, codePage),
          write(kRemoveEscapesKey, options.removeEscapes),
          write(kTimeStampsKey, options.timeStamps)};
}

}  // namespace settings
