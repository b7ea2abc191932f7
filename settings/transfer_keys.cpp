// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/transfer_keys.h"

#include <algorithm>
#include <string>

#include "settings/value_text.h"

namespace settings {

namespace {

// Reads, detects and writes the transfer choices from one table that gives each key its field and
// its accepted range. Reading starts from the defaults and replaces only what passes the checks,
// so one bad key leaves the others alone. TransferWrites takes the kind of answer TransferStored
// gives to decide whether default choices still have to be written.
struct KeyRow {
  std::u16string_view key;
  int TransferOptions::*field;
  int min;
  int max;
};

constexpr KeyRow kKeys[] = {
    {u"XMODEM_1K", &TransferOptions::longBlocks, 0, 1},
    {u"CHECKSUM_ONLY", &TransferOptions::checksumOnly, 0, 1},
    {u"RETRIES", &TransferOptions::retries, kMinRetries, kMaxRetries},
};

constexpr std::u16string_view kMissing = u"\x01";  // no key holds this

}  // namespace

TransferOptions ReadTransferOptions(const ProfileReader& read) {
  TransferOptions options;
  for (const KeyRow& row : kKeys) {
    const std::u16string text = read(kTransferSection, row.key, kMissing);
    // Only one or two plain digits pass: "100" fails on length, "-1" and " 5" on a character.
    // RETRIES=0 passes here but fails the range check below, so retries stays 10.
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      continue;
    }
    const int number = ReadNumber(text);
    if (number >= row.min && number <= row.max) options.*row.field = number;
  }
  return options;
}

bool TransferStored(const ProfileReader& read) {
  // Asks only whether a key is present, so one with an unusable value counts as stored too.
  return std::any_of(std::begin(kKeys), std::end(kKeys), [&read](const KeyRow& row) {
    return read(kTransferSection, row.key, kMissing) != kMissing;
  });
}

std::vector<ProfileWrite> TransferWrites(const TransferOptions& options, bool stored) {
  // Once the section exists, defaults are written as well; otherwise a choice set back to its
  // default would leave the old value in the file.
  if (!stored && options == TransferOptions{}) return {};
  std::vector<ProfileWrite> writes;
  for (const KeyRow& row : kKeys) {
    writes.push_back({std::u16string(kTransferSection), std::u16string(row.key),
                      FormatNumber(NumberFormat::kDecimal, options.*row.field)});
  }
  return writes;
}

}  // namespace settings
