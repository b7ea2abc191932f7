// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/log_diag.h"

#include "res/resource_ids_pages.h"
#include "res/templates.h"

using namespace platform;
using res::log_dlg::IDC_BTN_LOGBROWSE;
using res::log_dlg::IDC_EDIT_LOGFILE;
using res::log_dlg::IDC_EDIT_LOGHEAD;

namespace {

// Runs the dialog that edits the log file's path and the header template. Both values live in
// public members, and one exchange function moves them between members and controls, in the
// direction UpdateData asks for. Button clicks reach their handlers through the message map.
constexpr char16_t kBrowseTitle[] = u"选择打开文件";
// Pairs of a description and its pattern, separated by bars, with a double bar at the end.
constexpr char16_t kBrowseFilter[] = u"文本文件(*.txt)|*.txt| 所有文件(*.*)|*.*||";

}  // namespace

const MessageMapEntry<CLogDiag> CLogDiag::kMessageMap[] = {
    {BN_CLICKED, IDOK, &CLogDiag::OnBnClickedOk},
    {BN_CLICKED, IDC_BTN_LOGBROWSE, &CLogDiag::OnBnClickedLogBrowse},
};

bool CLogDiag::OnMessage(const Message& msg, LRESULT& result) {
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

CLogDiag::CLogDiag(CWnd* pParent) : CDialog(res::kLogTemplate, pParent) {}

void CLogDiag::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_EDIT_LOGFILE, m_strFileName);
  DDX_Text(pDX, IDC_EDIT_LOGHEAD, m_strHeadAppend);
}

BOOL CLogDiag::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

void CLogDiag::OnBnClickedOk() {
  OnOK();
}

void CLogDiag::OnBnClickedLogBrowse() {
  // A header typed before browsing survives the browse.
  UpdateData(TRUE);
  CFileDialog browse(TRUE, CString(), CString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     kBrowseFilter, this);
  browse.SetTitle(kBrowseTitle);
  // Cancelling the browse leaves the path as it was typed.
  if (browse.DoModal() != IDOK) return;
  m_strFileName = browse.GetPathName();
  // Writes both fields back to the controls, the header as well as the chosen path, which is why
  // they were read first.
  UpdateData(FALSE);
}
