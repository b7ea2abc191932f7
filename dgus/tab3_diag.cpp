// SPDX-License-Identifier: GPL-3.0-or-later
#include "dgus/tab3_diag.h"

#include <algorithm>
#include <span>
#include <string>

#include "layout/anchor_tables.h"
#include "res/resource_ids_pages.h"
#include "res/templates.h"
#include "send/content_rules.h"
#include "send/hex_text.h"
#include "send/page_host.h"

using namespace platform;
using namespace res::tab3;

namespace {

constexpr int kLastScreen = kScreenCount - 1;

// Shown instead of the preview, and in a message box at a send, when a frame
// would pass the frame buffer: its length, then the buffer's size.
constexpr std::u16string_view kFrameTooLongFormat = u"DGUS帧长%d字节，超过了%d字节，不能发送";

CString FrameTooLongMessage(size_t length) {
  return send::FormatNumber(send::FormatNumber(kFrameTooLongFormat, static_cast<long long>(length)),
                            static_cast<long long>(dgus::kFrameBufferSize));
}

}  // namespace

const MessageMapEntry<CTab3Diag> CTab3Diag::kMessageMap[] = {
    {WM_SIZE, 0, &CTab3Diag::OnSize},
    {EN_CHANGE, IDC_EDIT_DGUS_HEAD, &CTab3Diag::OnEnChangeDgusFields},
    {EN_CHANGE, IDC_EDIT_DGUS_INS, &CTab3Diag::OnEnChangeDgusFields},
    {EN_CHANGE, IDC_EDIT_DGUS_ADDR, &CTab3Diag::OnEnChangeDgusFields},
    {EN_CHANGE, IDC_EDIT_DGUS_CONTENT, &CTab3Diag::OnEnChangeDgusContent},
    {BN_CLICKED, IDC_BTN_DGUS_SEND, &CTab3Diag::OnBnClickedDgusSend},
    {BN_CLICKED, IDC_BTN_DGUS_SWITCH, &CTab3Diag::OnBnClickedDgusSwitch},
    {CBN_SELCHANGE, IDC_COMBO_DGUS_SCREEN, &CTab3Diag::OnCbnSelchangeDgusScreen},
    {BN_CLICKED, IDC_BTN_DGUS_CLEARCURVE, &CTab3Diag::OnBnClickedDgusClearCurve},
    {BN_CLICKED, IDC_BTN_DGUS_NEXT, &CTab3Diag::OnBnClickedDgusNext},
    {BN_CLICKED, IDC_BTN_DGUS_PREV, &CTab3Diag::OnBnClickedDgusPrev},
    {BN_CLICKED, IDC_BTN_DGUS_VERSION, &CTab3Diag::OnBnClickedDgusVersion},
};

bool CTab3Diag::OnMessage(const Message& msg, LRESULT& result) {
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

CTab3Diag::CTab3Diag(send::PageHost& host) : CResizablePage(res::kTab3Template), m_host(host) {}

void CTab3Diag::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_EDIT_DGUS_CONTENT, m_strContent);
  DDX_Text(pDX, IDC_EDIT_DGUS_HEAD, m_strHead);
  DDX_Text(pDX, IDC_EDIT_DGUS_INS, m_strIns);
  DDX_Text(pDX, IDC_EDIT_DGUS_ADDR, m_strAddr);
  DDX_CBIndex(pDX, IDC_COMBO_DGUS_SCREEN, m_nScreen);
  DDX_Check(pDX, IDC_CHECK_DGUS_DECVALUE, m_bDecValue);
}

BOOL CTab3Diag::OnInitDialog() {
  // Base initialisation: the members' values into the controls, so the
  // screen list shows screen 0.
  CDialog::OnInitDialog();
  RegisterLayout(layout::kTab3Anchors);
  std::fill(std::begin(m_frame), std::end(m_frame), uint8_t{0});
  m_nFrameLen = 0;
  m_nSentTotal = 0;
  m_nScreen = 0;
  return TRUE;
}

dgus::BuildResult CTab3Diag::BuildDataFrameFromFields() {
  return dgus::BuildDataFrame(m_strHead, m_strIns, m_strAddr, m_strContent, m_bDecValue != 0,
                              m_frame, m_nFrameLen);
}

dgus::BuildResult CTab3Diag::BuildSwitchScreenFrameFromFields() {
  return dgus::BuildSwitchScreenFrame(m_strHead, m_nScreen, m_frame, m_nFrameLen);
}

void CTab3Diag::ShowFramePreview(const dgus::BuildResult& built) {
  CString preview;
  if (built.written) {
    const std::string hex =
        send::FormatHexText(std::span<const uint8_t>(m_frame, static_cast<size_t>(m_nFrameLen)));
    preview.assign(hex.begin(), hex.end());
  } else {
    preview = FrameTooLongMessage(built.length);
  }
  SetDlgItemText(IDC_STATIC_DGUS_FRAME, preview);
}

void CTab3Diag::SendDgusFrame(const dgus::BuildResult& built) {
  // A frame that did not fit was not built: nothing of it goes out.
  if (!built.written) {
    AfxMessageBox(FrameTooLongMessage(built.length));
    return;
  }
  if (!m_host.PortOpen()) {
    AfxMessageBox(CString(send::kOpenPortBeforeSending));
    return;
  }
  send::TransmitAndCount(
      m_host, std::span<const uint8_t>(m_frame, static_cast<size_t>(m_nFrameLen)), m_nSentTotal);
}

void CTab3Diag::OnEnChangeDgusFields() {
  UpdateData(TRUE);
  ShowFramePreview(BuildDataFrameFromFields());
}

void CTab3Diag::OnEnChangeDgusContent() {
  UpdateData(TRUE);
  const send::ContentCheck check = send::CheckSendContent(m_strContent, false, true);
  if (check.tooLong) {
    AfxMessageBox(check.message);
    UpdateData(FALSE);  // the content edit shows the emptied content
  }
  ShowFramePreview(BuildDataFrameFromFields());
  // On this page the hint counts the whole frame, not the content alone.
  m_host.ShowHint(send::ByteCountHint(static_cast<size_t>(m_nFrameLen)));
}

void CTab3Diag::OnBnClickedDgusSend() {
  UpdateData(TRUE);
  const dgus::BuildResult built = BuildDataFrameFromFields();
  ShowFramePreview(built);
  SendDgusFrame(built);
}

void CTab3Diag::OnBnClickedDgusSwitch() {
  UpdateData(TRUE);
  const dgus::BuildResult built = BuildSwitchScreenFrameFromFields();
  ShowFramePreview(built);
  SendDgusFrame(built);
}

void CTab3Diag::OnCbnSelchangeDgusScreen() {
  // Only the preview: the frame goes out with "切屏".
  UpdateData(TRUE);
  ShowFramePreview(BuildSwitchScreenFrameFromFields());
}

void CTab3Diag::OnBnClickedDgusClearCurve() {
  UpdateData(TRUE);
  const dgus::BuildResult built = dgus::BuildClearCurveFrame(m_strHead, m_frame, m_nFrameLen);
  ShowFramePreview(built);
  SendDgusFrame(built);
}

void CTab3Diag::OnBnClickedDgusVersion() {
  // The screen's answer arrives as ordinary received data.
  UpdateData(TRUE);
  const dgus::BuildResult built = dgus::BuildVersionFrame(m_strHead, m_frame, m_nFrameLen);
  ShowFramePreview(built);
  SendDgusFrame(built);
}

void CTab3Diag::OnBnClickedDgusNext() {
  StepScreenAndSwitch(+1);
}

void CTab3Diag::OnBnClickedDgusPrev() {
  StepScreenAndSwitch(-1);
}

void CTab3Diag::StepScreenAndSwitch(int step) {
  // The number stops at either end of the list; it never wraps.
  UpdateData(TRUE);
  const int stepped = m_nScreen + step;
  if (stepped >= 0 && stepped <= kLastScreen) m_nScreen = stepped;
  UpdateData(FALSE);
  OnBnClickedDgusSwitch();
}
