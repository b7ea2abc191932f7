// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h):
// saving the settings file when the window is destroyed.
#include <algorithm>
#include <string_view>
#include <vector>

#include "app/quilvane_dlg.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "settings/settings_file.h"

using namespace platform;

namespace {

// A value as reading it back gives it: blanks at its ends dropped, then a
// pair of like quotation marks around it.
std::u16string_view AsRead(std::u16string_view value) {
  constexpr std::u16string_view kBlanks = u" \t";
  const size_t first = value.find_first_not_of(kBlanks);
  if (first == std::u16string_view::npos) return {};
  value = value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Whether the file at `path` already holds every value of `writes`: then a
// save would change nothing, and a file that cannot be written is no loss.
bool FileHolds(const std::string& path, const std::vector<settings::ProfileWrite>& writes) {
  const ProfileSnapshot file(path);
  // A sentinel no value can be: a read value never keeps a line break.
  constexpr std::u16string_view kMissing = u"\n";
  return std::all_of(writes.begin(), writes.end(), [&](const settings::ProfileWrite& write) {
    const std::u16string held = file.Get(write.section, write.key, kMissing, 1 << 20);
    return held == AsRead(write.value);
  });
}

}  // namespace

void CQuilvaneDlg::SaveSettings() {
  settings::SettingsValues values;

  // Port settings (-1 for a combo without a selection) and the hex display,
  // as the main window last exchanged them.
  values.portIndex = m_comboPort.GetCurSel();
  values.baudIndex = m_comboBaud.GetCurSel();
  values.dataBitsIndex = m_comboDataBits.GetCurSel();
  values.stopBitsIndex = m_comboStopBits.GetCurSel();
  values.parityIndex = m_comboParity.GetCurSel();
  values.hexDisplay = m_bHexDisplay;

  // The pages' fields as their controls hold them. A field that is no valid
  // value (a period that is no number) keeps its last valid value and does
  // not keep the fields after it from being saved.
  //
  // Single-send page. The period is stored as a signed number, so every
  // period the edit accepts comes back as it was.
  m_pageSingle.UpdateDataWhereValid();
  values.period = static_cast<int>(m_pageSingle.m_nPeriod);
  values.sendText = m_pageSingle.m_strSendText;
  values.insertText = m_pageSingle.m_strInsert;
  values.hexSend = m_pageSingle.m_bHexSend;

  // Multi-send page and the selected tab. The store already holds what the
  // rows show.
  m_pageMulti.UpdateDataWhereValid();
  values.curPage = m_pageMulti.m_nCurPage;
  values.curTab = m_nCurTab;
  for (int command = 0; command < settings::kStoreSize; ++command) {
    values.itemHex[command] = m_pageMulti.m_bItemHex[command];
    values.itemCrLf[command] = m_pageMulti.m_bItemCrLf[command];
    values.itemText[command] = m_pageMulti.m_strItemText[command];
  }

  // DGUS page.
  m_pageDgus.UpdateDataWhereValid();
  values.dgusHead = m_pageDgus.m_strHead;
  values.dgusIns = m_pageDgus.m_strIns;
  values.dgusAddr = m_pageDgus.m_strAddr;
  values.dgusContent = m_pageDgus.m_strContent;
  values.dgusDecValue = m_pageDgus.m_bDecValue;

  // Nothing changed, nothing written: a read-only file is then no failure.
  const std::vector<settings::ProfileWrite> more =
      settings::ReceiveViewWrites(m_receiveView, m_bReceiveViewStored);
  std::vector<settings::ProfileWrite> writes = settings::SettingsWrites(values);
  writes.insert(writes.end(), more.begin(), more.end());
  if (FileHolds(m_strIniPath, writes)) return;

  // The whole save is one batch: when it fails the previous file stays whole,
  // and the user learns that this run's settings are not kept (on standard
  // error only, when a termination signal is ending the program).
  SystemError error;
  if (!settings::WriteSettingsFile(m_strIniPath, values, more, &error)) {
    ReportSystemError(m_strIniPath, error);
    AfxMessageBox(std::u16string(settings::kCannotSaveMessage) + DecodeUtf8(m_strIniPath));
  }
}
