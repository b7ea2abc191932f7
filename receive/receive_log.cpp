// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h): the
// receive log, that is its settings button, its on/off check box and the log
// step of the receive handler.
#include <utility>

#include "app/quilvane_dlg.h"
#include "platform/codepage.h"
#include "res/resource_ids.h"
#include "send/ansi_text.h"
#include "settings/settings_file.h"

using namespace platform;
using namespace res;

namespace {

constexpr char16_t kWriteFailed[] = u"写日志文件失败，已停止记录";
constexpr char16_t kFileGone[] = u"日志文件已被删除或替换,请重新开始记录. ";

}  // namespace

void CQuilvaneDlg::OnBnClickedLogSet() {
  if (m_logDialog.DoModal() != IDOK) return;
  m_strLogHeader = m_logDialog.m_strHeadAppend;
  receive::StoreLogHeaderAnsi(send::ToSystemAnsi(m_strLogHeader), m_szLogHeaderAnsi);
  m_strLogFileName = m_logDialog.m_strFileName;
  settings::SettingsValues values;
  values.logHeader = m_strLogHeader;
  values.logFileName = m_strLogFileName;
  SystemError error;
  if (!settings::WriteLogSettingsFile(m_strIniPath, values, &error)) {
    ReportSystemError(m_strIniPath, error);
    AfxMessageBox(std::u16string(settings::kCannotSaveMessage) + DecodeUtf8(m_strIniPath));
  }
}

void CQuilvaneDlg::OnBnClickedLog() {
  auto* logCheck = static_cast<CButton*>(GetDlgItem(IDC_CHECK_LOG));
  if (m_bPortOpen == 0) {
    AfxMessageBox(u"请先打开串口");
    logCheck->SetCheck(0);
    return;
  }
  if (logCheck->GetCheck() == 1) {
    if (m_strLogFileName.empty()) {
      AfxMessageBox(u"请指定日志文件名");
      logCheck->SetCheck(0);
      return;
    }
    if (!m_logFile.OpenForWriting(EncodeUtf8(m_strLogFileName))) {
      ReportSystemError(EncodeUtf8(m_strLogFileName), m_logFile.Error());
      AfxMessageBox(u"创建日志文件不成功");
      logCheck->SetCheck(0);
      return;
    }
    m_editHint.SetWindowText(u"创建日志文件成功,正在记录. " + m_strLogFileName);
    m_bLogging = 1;
    StartClock();
    // The clock may have stood still since the port was last closed: read it
    // now, as a tick would, so that the first headers carry the time.
    SendMessage(WM_TIMER, IDT_CLOCK);
    receive::g_bLogWaitNewline = 1;
    m_nLogLineSeq = 0;
    // A failed write or sync is found on the log's thread; logging stops
    // here, unless it stopped, or started anew, meanwhile. A file deleted or
    // replaced under the log is told once; logging goes on into it.
    receive::ReceiveLogWriter::Callbacks callbacks;
    callbacks.onFailure = [this] {
      PostTask([this] {
        if (m_bLogging && m_logWriter.Failed()) StopLoggingAfterWriteFailure();
      });
    };
    callbacks.onGone = [this] {
      PostTask([this] {
        if (m_bLogging) m_editHint.SetWindowText(CString(kFileGone) + m_strLogFileName);
      });
    };
    m_logWriter.Begin(std::move(callbacks));
    return;
  }
  StopTimer(m_nClockTimerId);
  if (m_bLogging) {
    CloseLogFile();
    m_editHint.SetWindowText(u"取消了日志记录.");
  }
}

bool CQuilvaneDlg::LogReceivedBytes(std::string_view bytes) {
  if (m_bLogging == 0) return true;
  const send::ClockValues clock{m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond};
  return m_logWriter.WriteBatch(bytes, m_szLogHeaderAnsi, clock, m_nLogLineSeq);
}

void CQuilvaneDlg::CloseLogFile() {
  m_bLogging = 0;
  // Waits for the last sync, but not for a disk that does not answer: then
  // the log is not known to be on the disk, and the user is told so.
  const bool synced = m_logWriter.Finish();
  const bool closed = m_logFile.Close();
  ReportSystemError(EncodeUtf8(m_strLogFileName), m_logWriter.Error());
  // Not from inside the receive handler: the reader thread waits for it to
  // return. A window being destroyed drops the task.
  if (!synced || !closed) PostTask([] { AfxMessageBox(kWriteFailed); });
}

void CQuilvaneDlg::StopLoggingAfterWriteFailure() {
  if (m_bLogging == 0) return;  // a batch and the sync thread may both tell
  StopTimer(m_nClockTimerId);
  CloseLogFile();
  static_cast<CButton*>(GetDlgItem(IDC_CHECK_LOG))->SetCheck(0);
  m_editHint.SetWindowText(u"取消了日志记录.");
}
