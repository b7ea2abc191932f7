// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the settings file holds, as plain values: what loading hands to
// the windows and what saving takes from them.
#include <array>
#include <string>

namespace settings {

inline constexpr int kStoreSize = 100;  // the multi-send store: ten pages of ten
inline constexpr int kStorePlaces = 10;

// The bytes of the log header's ANSI form that fit the main window's
// 256-byte field beside its terminating NUL.
inline constexpr size_t kLogHeaderAnsiMax = 255;

struct SettingsValues {
  // COMCONFIG: the five combos' selection indices; -1 or any index outside a
  // combo's items stands for no selection.
  int portIndex = 0;
  int baudIndex = 0;
  int dataBitsIndex = 0;
  int stopBitsIndex = 0;
  int parityIndex = 0;
  // COMRXCONFIG
  int hexDisplay = 0;  // 0 or 1
  // LOGCONFIG, read only: the log settings dialog writes these keys itself.
  // Both texts come back through the ANSI code page; the header is cut to
  // what its ANSI field holds, and logHeaderAnsi is that ANSI form.
  std::u16string logHeader;
  std::string logHeaderAnsi;  // at most kLogHeaderAnsiMax bytes, no NUL
  std::u16string logFileName;
  // SINGLE_SEND_CONFIG
  int period = 0;  // as "%d" stores it: the page's unsigned period, two's complement
  std::u16string sendText;
  std::u16string insertText;
  int hexSend = 0;  // 0 or 1
  // MUL_SEND_CONFIG
  int curPage = 0;  // as the file holds it; the page brings it into 0-9
  int curTab = 0;   // 0-3 when saved; 0-2 when read back (the help tab comes back as 0)
  // MUL_SEND_CONFIG_P00 to _P09: command 10 * page + place.
  std::array<int, kStoreSize> itemHex{};   // 0 or 1
  std::array<int, kStoreSize> itemCrLf{};  // 0 or 1
  std::array<std::u16string, kStoreSize> itemText;
  // DGUS_SEND_CONFIG
  std::u16string dgusHead;
  std::u16string dgusIns;
  std::u16string dgusAddr;
  std::u16string dgusContent;
  int dgusDecValue = 0;  // 0 or 1

  bool operator==(const SettingsValues&) const = default;
};

}  // namespace settings
