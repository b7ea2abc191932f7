// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h): the
// open/close button.
#include "app/open_failure_text.h"
#include "app/port_settings.h"
#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"

using namespace platform;
using namespace res;

void CQuilvaneDlg::OnBnClickedOpenPort() {
  UpdateData(TRUE);
  ReadPortRequest();
  if (m_bPortOpen == 0) {
    OpenPort();
  } else {
    ClosePort();
  }
}

void CQuilvaneDlg::ReadPortRequest() {
  const app::PortRequest request = app::ReadPortRequest(
      m_comboPort.GetCurSel(), m_comboBaud.GetCurSel(), m_comboDataBits.GetCurSel(),
      m_comboStopBits.GetCurSel(), m_comboParity.GetCurSel());
  m_nPortNumber = request.portNumber;
  m_nBaudRate = request.baudRate;
  m_nDataBits = request.dataBits;
  m_chParity = request.parity;
  m_nStopBitsIndex = request.stopBitsIndex;
}

void CQuilvaneDlg::OpenPort() {
  if (TryOpenPort()) return;
  const std::string path = m_serial.LastOpenPath();
  const SerialOpenError& error = m_serial.LastOpenError();
  AfxMessageBox(
      app::FormatOpenFailure(m_nPortNumber, path, error, app::GatherOpenFailureFacts(path, error)));
}

bool CQuilvaneDlg::TryOpenPort() {
  ApplyLineControlToOpening();
  if (!m_serial.OpenPort(this, m_nPortNumber, m_nBaudRate, m_chParity, m_nDataBits,
                         m_nStopBitsIndex)) {
    return false;
  }
  // The window counts the port as open whatever StartThreads answers.
  m_serial.StartThreads();
  m_nReplugPort = 0;  // a device that went away is no longer awaited
  m_nLentPort = 0;    // nor a lent port taken back
  m_serverWatch.Stop();
  m_bPortOpen = 1;
  GetDlgItem(IDC_BTN_OPEN)->SetWindowText(u"关闭串口");
  m_editHint.SetWindowText(u"成功打开了串口");
  m_nRxCount = 0;
  EnablePortSettings(FALSE);
  m_editTxCount.SetWindowText(u"0");
  m_pageSingle.m_nSentTotal = 0;
  m_pageMulti.m_nSentTotal = 0;
  m_pageDgus.m_nSentTotal = 0;
  m_editRxCount.SetWindowText(u"0");
  ShowLineInForce();
  return true;
}

void CQuilvaneDlg::ClosePort() {
  EndTransfer("串口已关闭");
  StopTimer(m_nClockTimerId);
  if (m_bLogging) CloseLogFile();
  auto* logCheck = static_cast<CButton*>(GetDlgItem(IDC_CHECK_LOG));
  if (logCheck->GetCheck() == 1) logCheck->SetCheck(0);
  if (m_bPaused) {
    m_serial.ResumeThreads();
    m_bPaused = 0;
    GetDlgItem(IDC_BTN_PAUSE)->SetWindowText(u"暂停显示");
  }
  m_serial.ClosePort();
  m_bPortOpen = 0;
  GetDlgItem(IDC_BTN_OPEN)->SetWindowText(u"打开串口");
  m_editHint.SetWindowText(u"串口已经关闭");
  EnablePortSettings(TRUE);
  if (m_lineStrip) m_lineStrip->PortClosed();
  // Timed send stops with the port.
  m_pageSingle.EndTimedSend();
}

void CQuilvaneDlg::EnablePortSettings(BOOL enable) {
  for (CComboBox* combo :
       {&m_comboPort, &m_comboBaud, &m_comboDataBits, &m_comboStopBits, &m_comboParity}) {
    combo->EnableWindow(enable);
  }
  // A rate typed in the line strip stands for the list's.
  if (enable && m_lineStrip && m_lineStrip->CustomBaudRate() != 0) m_comboBaud.EnableWindow(FALSE);
}
