// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file's keys as data: for each key its section, its name, how
// its value is written and read back, and the field of SettingsValues it
// feeds. Loading and saving walk these tables.
#include <array>
#include <string>
#include <string_view>

#include "settings/settings_values.h"
#include "settings/value_text.h"

namespace settings {

// How a key's value becomes its field when read back.
enum class ValueKind {
  kNumber,         // the number as read
  kFlag,           // 1 for any number but 0
  kTabIndex,       // the number modulo 3; a negative remainder stands for the first tab
  kText,           // the text unchanged
  kAnsiText,       // the text through the ANSI code page (what it cannot hold becomes '?')
  kMultiLineText,  // the first line, with the count of its line breaks under countKey
};

struct KeyRow {
  std::u16string_view section;
  std::u16string_view key;
  ValueKind kind;
  NumberFormat format = NumberFormat::kDecimal;  // of a number, or of a multi-line text's count
  int SettingsValues::*number = nullptr;
  std::u16string SettingsValues::*text = nullptr;
  std::u16string_view countKey = {};
};

// One of the store's three key groups: section MUL_SEND_CONFIG_P<page> holds
// the key <keyPrefix><place> of command 10 * page + place.
struct StoreKeyRow {
  std::u16string_view keyPrefix;
  ValueKind kind;  // kFlag or kText
  NumberFormat format = NumberFormat::kDecimalWidth1;
  std::array<int, kStoreSize> SettingsValues::*flags = nullptr;
  std::array<std::u16string, kStoreSize> SettingsValues::*texts = nullptr;
};

// The keys before the store, in the order loading reads them: the port
// settings, the hex display, the log settings, the single-send page, the
// current page and tab.
extern const std::array<const KeyRow*, 14> kLoadBeforeStore;
// The keys before the store, in the order saving writes them: as above
// without the log settings (the log settings dialog writes those), and with
// the single-send prefix before the hex flag.
extern const std::array<const KeyRow*, 12> kSaveBeforeStore;
// The log settings, which the log settings dialog saves when it is confirmed.
extern const std::array<const KeyRow*, 2> kLogSettingsKeys;
// The store, read and written in three passes, one per group in this order,
// each over pages 0-9 and places 0-9.
extern const std::array<StoreKeyRow, 3> kStoreKeys;
// The DGUS page's keys after the store, in the same order both ways.
extern const std::array<const KeyRow*, 5> kAfterStore;

// "MUL_SEND_CONFIG_P" followed by the page in two digits.
std::u16string StoreSection(int page);
// `prefix` followed by the place in two digits.
std::u16string StoreKey(std::u16string_view prefix, int place);

}  // namespace settings
