// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h):
// saving the settings file when the window is destroyed.
#include "app/quilvane_dlg.h"
#include "platform/codepage.h"
#include "settings/plot_keys.h"
#include "settings/settings_file.h"

using namespace platform;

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

  // The whole save is one batch: when it fails the previous file stays whole,
  // and the user learns that this run's settings are not kept (on standard
  // error only, when a termination signal is ending the program). A batch
  // that changes nothing writes nothing, and cannot fail for a read-only file.
  std::vector<settings::ProfileWrite> ours =
      settings::ReceiveViewWrites(m_receiveView, m_bReceiveViewStored);
  for (settings::ProfileWrite& write :
       settings::LineControlWrites(m_lineControl, m_bLineControlStored)) {
    ours.push_back(std::move(write));
  }
  const plot::PlotOptions plotNow = m_plot.isNull() ? m_plotOptions : m_plot->Options();
  for (settings::ProfileWrite& write : settings::PlotWrites(plotNow, m_bPlotStored)) {
    ours.push_back(std::move(write));
  }
  for (settings::ProfileWrite& write :
       settings::TransferWrites(m_transferOptions, m_bTransferStored)) {
    ours.push_back(std::move(write));
  }
  SystemError error;
  if (!settings::WriteSettingsFile(m_strIniPath, values, ours, &error)) {
    ReportSystemError(m_strIniPath, error);
    AfxMessageBox(std::u16string(settings::kCannotSaveMessage) + DecodeUtf8(m_strIniPath));
  }
}
