// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receive view's options, kept in a section of our own that a copy of
// the file on Windows ignores. Every key falls back to the window's first
// behaviour when it is missing or holds no value the option knows, and the
// section is written only once an option has left that behaviour.
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "settings/settings_file.h"

namespace settings {

// The receive area's first behaviour: the batch that takes it past this
// many lines empties it.
inline constexpr int kEmptiedPastLines = 200;

struct ReceiveViewOptions {
  // Lines the receive area keeps; kEmptiedPastLines: emptied past them, any
  // other value: the oldest lines beyond it are dropped.
  int historyLines = kEmptiedPastLines;
  platform::CodePage codePage = platform::CodePage::kCp936;  // display and payloads
  int removeEscapes = 0;                                     // terminal sequences removed
  int timeStamps = 0;                                        // "[hh:mm:ss.mmm] " per line

  bool operator==(const ReceiveViewOptions&) const = default;
};

inline constexpr std::u16string_view kReceiveViewSection = u"RECEIVE_VIEW";
inline constexpr int kHistoryChoices[] = {kEmptiedPastLines, 10000, 100000};

ReceiveViewOptions ReadReceiveViewOptions(const ProfileReader& read);
// The writes that keep `options`: none while every option is as at first,
// unless the file already holds the section (`stored`), whose keys then
// follow the options back.
std::vector<ProfileWrite> ReceiveViewWrites(const ReceiveViewOptions& options, bool stored);
// Whether the file read by `read` holds any of the section's keys.
bool ReceiveViewStored(const ProfileReader& read);

}  // namespace settings
