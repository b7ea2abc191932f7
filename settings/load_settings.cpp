// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h):
// loading the settings file at start-up. Every section the program reads is
// listed in settings/startup_settings.h and taken from one read of the file.
#include <cstring>

#include "app/quilvane_dlg.h"
#include "platform/profile.h"
#include "platform/program_path.h"
#include "platform/serial/ports/com_ports.h"
#include "settings/startup_settings.h"

using namespace platform;

void CQuilvaneDlg::LoadSettings() {
  const settings::StartupSettings loaded =
      settings::ReadStartupSettings(ProfileSnapshot(m_strIniPath));

  // Sections of our own: whether a port whose device went away is opened
  // again when it is back, the COM names the user maps (the environment's
  // map wins on a name both give), the receive area's options, the plot's and
  // the file transfers'.
  m_bAutoReopen = loaded.autoReopen;
  SetSettingsPortMap(loaded.portMap);
  ReportPortMapFaults();
  m_receiveView = loaded.receiveView;
  m_bReceiveViewStored = loaded.receiveViewStored;
  m_lineControl = loaded.lineControl;
  m_bLineControlStored = loaded.lineControlStored;
  m_plotOptions = loaded.plot;
  m_bPlotStored = loaded.plotStored;
  m_transferOptions = loaded.transfer;
  m_bTransferStored = loaded.transferStored;

  // Without a file the windows keep their first values, and the page shown
  // is the single-send page.
  if (!FileExists(m_strIniPath)) {
    m_tabPages.SetCurSel(m_nCurTab);
    return;
  }
  const settings::SettingsValues& values = loaded.values;

  // Port settings. An index outside a combo's items leaves it without a
  // selection; opening then reads that combo as its first row.
  m_comboPort.SetCurSel(values.portIndex);
  m_comboBaud.SetCurSel(values.baudIndex);
  m_comboDataBits.SetCurSel(values.dataBitsIndex);
  m_comboStopBits.SetCurSel(values.stopBitsIndex);
  m_comboParity.SetCurSel(values.parityIndex);
  m_bHexDisplay = values.hexDisplay;

  // Receive log: the header template in force with its ANSI form, and the
  // file name.
  static_assert(sizeof m_szLogHeaderAnsi > settings::kLogHeaderAnsiMax);
  m_strLogHeader = values.logHeader;
  std::memcpy(m_szLogHeaderAnsi, values.logHeaderAnsi.data(), values.logHeaderAnsi.size());
  m_szLogHeaderAnsi[values.logHeaderAnsi.size()] = 0;
  m_strLogFileName = values.logFileName;
  m_logDialog.m_strHeadAppend = m_strLogHeader;
  m_logDialog.m_strFileName = m_strLogFileName;

  // Single-send page. The period is stored as a signed number.
  m_pageSingle.m_nPeriod = static_cast<UINT>(values.period);
  m_pageSingle.m_strSendText = values.sendText;
  m_pageSingle.m_bHexSend = values.hexSend;
  m_pageSingle.m_strInsert = values.insertText;
  m_pageSingle.UpdateData(FALSE);

  // Multi-send page, and the tab that was selected.
  m_pageMulti.m_nCurPage = values.curPage;
  m_nCurTab = values.curTab;
  m_tabPages.SetCurSel(m_nCurTab);
  static_assert(settings::kStoreSize == CTab2Diag::kCommandCount);  // saving indexes them alike
  for (int command = 0; command < settings::kStoreSize; ++command) {
    m_pageMulti.m_bItemHex[command] = values.itemHex[command];
    m_pageMulti.m_bItemCrLf[command] = values.itemCrLf[command];
    m_pageMulti.m_strItemText[command] = values.itemText[command];
  }
  m_pageMulti.ShowCurrentPage();

  // DGUS page.
  m_pageDgus.m_strHead = values.dgusHead;
  m_pageDgus.m_strIns = values.dgusIns;
  m_pageDgus.m_strAddr = values.dgusAddr;
  m_pageDgus.m_strContent = values.dgusContent;
  m_pageDgus.m_bDecValue = values.dgusDecValue;
  m_pageDgus.UpdateData(FALSE);

  UpdateData(FALSE);
}
