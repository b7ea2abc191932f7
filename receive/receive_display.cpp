// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h): the
// receive display, that is the WM_COMM_RXDATA handler, pause and clear.
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "app/quilvane_dlg.h"
#include "receive/line_stamps.h"
#include "res/resource_ids.h"

using namespace platform;
using namespace res;

LRESULT CQuilvaneDlg::OnCommRxData(WPARAM, LPARAM) {
  auto* recv = static_cast<CEdit*>(GetDlgItem(IDC_EDIT_RECV));
  // The check box cannot change during the batch: both run on this thread.
  const bool hexDisplay = static_cast<CButton*>(GetDlgItem(IDC_CHECK_HEXDISP))->GetCheck() == 1;
  std::string received;   // the batch's bytes
  RxReadTimes readTimes;  // when they were read
  {
    std::lock_guard<std::mutex> lock(m_serial.m_rxMutex);
    readTimes = m_serial.m_rxReadTimes;
    const int taken = m_serial.m_rxRing.PopAll(received);
    // Counts every byte taken; wraps at 32 bits as the counter's type does.
    m_nRxCount = static_cast<int>(static_cast<unsigned>(m_nRxCount) + static_cast<unsigned>(taken));
  }
  // The log step needs the batch only, not the ring.
  const bool logWritten = LogReceivedBytes(received);
  if (!m_plot.isNull()) m_plot->Receive(received, m_receiveView.codePage);
  CString batch;
  const receive::TextOptions options{m_receiveView.codePage, m_receiveView.removeEscapes != 0,
                                     m_receiveView.timeStamps != 0};
  if (options.timeStamps && !hexDisplay) {
    // A line carries the time the reader read the gather that begins it.
    const std::string_view bytes = received;
    readTimes.ForEachGather(bytes.size(), [&](size_t from, size_t to, auto readAt) {
      m_receiveText.Append(bytes.substr(from, to - from), false, options,
                           receive::LineStamp(readAt), batch);
    });
  } else {
    m_receiveText.Append(received, hexDisplay, options, u"", batch);
  }
  // The batch's text in one append at the very end of the text, the caret
  // after it and in view. The area shows it at its next frame, however many
  // batches come before then; its text and line count include it at once.
  if (!batch.empty()) recv->AppendAtEnd(batch);
  // A longer history is trimmed by the area itself, in text display: hex
  // display has no line breaks, and one paragraph of many thousand lines
  // would cost the document a layout of all of them at every change, so it
  // is emptied as at first.
  const int emptiedPast = settings::kEmptiedPastLines;
  const bool keepsLines = m_receiveView.historyLines != emptiedPast && !hexDisplay;
  if (!keepsLines && recv->GetLineCount() > emptiedPast) {
    recv->SetWindowText(u"");
    m_receiveText.StartLine();
  }
  m_editRxCount.SetWindowText(FormatDecimal(m_nRxCount));
  if (!logWritten) StopLoggingAfterWriteFailure();
  return 0;
}

void CQuilvaneDlg::OnBnClickedPause() {
  if (m_bPortOpen == 0) return;
  if (m_bPaused == 0) {
    m_serial.SuspendThreads();
    m_bPaused = 1;
    GetDlgItem(IDC_BTN_PAUSE)->SetWindowText(u"继续显示");
    m_editHint.SetWindowText(u"串口线程已暂停");
  } else {
    m_serial.ResumeThreads();
    m_bPaused = 0;
    GetDlgItem(IDC_BTN_PAUSE)->SetWindowText(u"暂停显示");
    m_editHint.SetWindowText(u"串口线程已重启");
  }
}

void CQuilvaneDlg::OnBnClickedClear() {
  GetDlgItem(IDC_EDIT_RECV)->SetWindowText(u"");
  m_receiveText.StartLine();
}
