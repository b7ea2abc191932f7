// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/tab1_diag.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/anchor_tables.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "res/templates.h"
#include "send/ansi_text.h"
#include "send/content_rules.h"
#include "send/hex_text.h"
#include "send/line_template.h"
#include "send/page_host.h"

using namespace platform;
using namespace res::tab1;

namespace {

constexpr char16_t kOpenPortFirst[] = u"请首先打开串口";
constexpr char16_t kSetThePeriod[] = u"请设置周期发送时间";
constexpr char16_t kHexAdvice[] = u"16进制数字中间用 一个或多个空格分开";

// The prefix template expanded with the clock fields as they stand and %C as
// the send number in decimal. The buffer is sized for the longest expansion
// the template can have: a literal byte gives one byte and a '%' pair at most
// the longer of a year's four characters and the number's digits, so two
// template bytes never give more than that, and nothing is cut.
std::string ExpandPrefix(const CString& tmpl, const send::ClockValues& clock, int sendSeq) {
  const std::string ansi = send::ToAnsi(tmpl);
  const std::string sequence = std::to_string(sendSeq);
  const size_t perPair = std::max<size_t>(4, sequence.size());
  std::string prefix((ansi.size() / 2) * perPair + ansi.size() % 2 + 1, '\0');  // + the NUL
  prefix.resize(send::ExpandLineTemplate(ansi, clock, sequence, prefix.data(), prefix.size()));
  return prefix;
}

}  // namespace

const MessageMapEntry<CTab1Diag> CTab1Diag::kMessageMap[] = {
    {WM_SIZE, 0, &CTab1Diag::OnSize},
    {BN_CLICKED, IDC_CHECK_AUTOSEND, &CTab1Diag::OnBnClickedAutoSend},
    {BN_CLICKED, IDC_BTN_SEND, &CTab1Diag::OnBnClickedSend},
    {BN_CLICKED, IDC_CHECK_HEXSEND, &CTab1Diag::OnBnClickedHexSend},
    {WM_DESTROY, 0, &CTab1Diag::OnDestroy},
    {EN_CHANGE, IDC_EDIT_SENDTEXT, &CTab1Diag::OnEnChangeSendText},
};

bool CTab1Diag::OnMessage(const Message& msg, LRESULT& result) {
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

CTab1Diag::CTab1Diag(send::PageHost& host) : CResizablePage(res::kTab1Template), m_host(host) {}

void CTab1Diag::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_CHECK_HEXSEND, m_bHexSend);
  DDX_Text(pDX, IDC_EDIT_SENDTEXT, m_strSendText);
  DDX_Text(pDX, IDC_EDIT_PERIOD, m_nPeriod);
  DDX_Check(pDX, IDC_CHECK_AUTOSEND, m_bAutoSend);
  DDX_Control(pDX, IDC_BTN_SEND, m_btnSend);
  DDX_Check(pDX, IDC_CHECK_INSERT, m_bInsert);
  DDX_Text(pDX, IDC_EDIT_INSERT, m_strInsert);
}

BOOL CTab1Diag::OnInitDialog() {
  CDialog::OnInitDialog();
  RegisterLayout(layout::kTab1Anchors);
  m_nSendSeq = 0;
  return TRUE;
}

void CTab1Diag::OnBnClickedSend() {
  // A tick of timed send is skipped while an earlier send still waits for the
  // device: a timer faster than the device then sends at the device's pace
  // and never overflows the transmit ring. (The send button is disabled
  // meanwhile, so every call now is a tick.)
  if (m_bTimedSendRuns && m_host.TransmitPending()) return;
  // A period that is not a number stops the exchange there (the layer has
  // said so); the send goes on with the members as they stand.
  UpdateData(TRUE);
  const std::string message = send::ToAnsi(m_strSendText);
  // Both modes test the flag again below, so a closed port sends nothing.
  if (!m_host.PortOpen()) AfxMessageBox(CString(send::kOpenPortBeforeSending));

  if (m_bHexSend) {
    const std::vector<std::uint8_t> bytes = send::ParseHexText(message);
    if (m_host.PortOpen()) send::TransmitAndCount(m_host, bytes, m_nSentTotal);
    return;  // the hint line keeps its text, unless the send was refused
  }
  if (!m_host.PortOpen()) return;
  // The number advances with every text send, prefix or not; a send the
  // engine refused keeps it, so the device sees no gap.
  const int sendSeq = send::AddToSentTotal(m_nSendSeq, 1);
  std::string payload =
      m_bInsert ? ExpandPrefix(m_strInsert, m_host.Clock(), sendSeq) : std::string();
  payload += message;
  if (!send::TransmitAndCount(m_host, payload, m_nSentTotal)) return;  // the hint says so
  m_nSendSeq = sendSeq;
  // The hint line shows exactly what went out, prefix included.
  m_host.ShowHint(send::FromAnsi(payload));
}

void CTab1Diag::OnBnClickedAutoSend() {
  if (!m_host.PortOpen()) {
    AfxMessageBox(kOpenPortFirst);
    static_cast<CButton*>(GetDlgItem(IDC_CHECK_AUTOSEND))->SetCheck(0);
    return;
  }
  UpdateData(TRUE);
  if (m_bAutoSend == 0) {
    m_host.StopTimedSend();
    m_bTimedSendRuns = false;
    EnableSendControls(TRUE);
    return;
  }
  if (m_nPeriod != 0) {
    EnableSendControls(FALSE);
    m_host.StartTimedSend(m_nPeriod);
    m_bTimedSendRuns = true;
    return;
  }
  AfxMessageBox(kSetThePeriod);
  static_cast<CButton*>(GetDlgItem(IDC_CHECK_AUTOSEND))->SetCheck(0);
}

void CTab1Diag::EndTimedSend() {
  if (m_bAutoSend == 0) return;
  m_bAutoSend = 0;
  EnableSendControls(TRUE);
  m_host.StopTimedSend();
  m_bTimedSendRuns = false;
  UpdateData(FALSE);
}

void CTab1Diag::EnableSendControls(BOOL enable) {
  m_btnSend.EnableWindow(enable);
  GetDlgItem(IDC_EDIT_PERIOD)->EnableWindow(enable);
}

void CTab1Diag::OnBnClickedHexSend() {
  UpdateData(TRUE);
  if (m_bHexSend && send::HexViewTooLong(m_strSendText)) {
    // The edit never holds more than the limit: the switch is refused and
    // the message stays as typed, in text mode.
    AfxMessageBox(send::ContentTooLongMessage());
    m_bHexSend = 0;
    static_cast<CButton*>(GetDlgItem(IDC_CHECK_HEXSEND))->SetCheck(0);
    return;
  }
  m_host.ShowHint(kHexAdvice);
  const std::string message = send::ToAnsi(m_strSendText);
  // Switching hex off keeps the message as it is: there is no way back.
  if (message.empty() || m_bHexSend == 0) return;
  m_strSendText = send::FromAnsi(send::FormatHexText(message));
  // Raises no change handling, so the hint keeps the advice.
  UpdateData(FALSE);
}

void CTab1Diag::OnDestroy() {
  // The main window saves the page's fields.
  CDialog::OnDestroy();
}

void CTab1Diag::OnEnChangeSendText() {
  UpdateData(TRUE);
  const send::ContentCheck check =
      send::CheckSendContent(m_strSendText, m_bHexSend != 0, /*hasLimit=*/true);
  if (check.tooLong) {
    // The edit is emptied before the box: a timed-send tick while the box is
    // open reads the edit, and must find nothing over the limit there.
    UpdateData(FALSE);
    AfxMessageBox(check.message);
  }
  m_host.ShowHint(check.hint);
}
