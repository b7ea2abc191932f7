// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg; the list of its files is in
// app/quilvane_dlg.h): what the pages ask of the window, over the window's
// own members.
#include <cstddef>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "send/page_host.h"

using namespace platform;

bool CQuilvaneDlg::PortOpen() const {
  return m_bPortOpen != 0;
}

ClockFields CQuilvaneDlg::Clock() const {
  return {m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond};
}

int CQuilvaneDlg::Transmit(std::span<const std::uint8_t> bytes) {
  const int queued = m_serial.EnqueueTx(bytes.data(), static_cast<int>(bytes.size()));
  // A send that went whole takes back the word that an earlier one did not
  // (the multi-send and DGUS pages leave the hint line as it is).
  if (static_cast<size_t>(queued) == bytes.size() &&
      m_editHint.GetWindowText() == CString(send::kSendNotFinished)) {
    m_editHint.SetWindowText(CString());
  }
  return queued;
}

bool CQuilvaneDlg::TransmitPending() const {
  return m_serial.TxPending() > 0;
}

void CQuilvaneDlg::ShowSentTotal(int total) {
  m_editTxCount.SetWindowText(FormatDecimal(total));
}

void CQuilvaneDlg::ShowHint(std::u16string_view text) {
  m_editHint.SetWindowText(CString(text));
}

void CQuilvaneDlg::StartTimedSend(unsigned periodMs) {
  m_nAutoSendTimerId = static_cast<int>(SetTimer(res::IDT_AUTOSEND, periodMs));
}

void CQuilvaneDlg::StopTimedSend() {
  StopTimer(m_nAutoSendTimerId);
}
