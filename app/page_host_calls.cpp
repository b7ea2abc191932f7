// Part of the main window class (CQuilvaneDlg; the list of its files is in
// app/quilvane_dlg.h): what the pages ask of the window, over the window's
// own members.
#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"

using namespace platform;

bool CQuilvaneDlg::PortOpen() const {
  return m_bPortOpen != 0;
}

ClockFields CQuilvaneDlg::Clock() const {
  return {m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond};
}

void CQuilvaneDlg::Transmit(std::span<const std::uint8_t> bytes) {
  m_serial.EnqueueTx(bytes.data(), static_cast<int>(bytes.size()));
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
