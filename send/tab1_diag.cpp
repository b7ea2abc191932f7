#include "send/tab1_diag.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/quilvane_dlg.h"
#include "layout/anchor_tables.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "res/templates.h"
#include "send/ansi_text.h"
#include "send/content_rules.h"
#include "send/hex_text.h"
#include "send/line_template.h"

using namespace platform;
using namespace res::tab1;

namespace {

constexpr char16_t kOpenPortBeforeSending[] = u"请先打开串口，然后才能发送";
constexpr char16_t kOpenPortFirst[] = u"请首先打开串口";
constexpr char16_t kSetThePeriod[] = u"请设置周期发送时间";
constexpr char16_t kHexAdvice[] = u"16进制数字中间用 一个或多个空格分开";

CQuilvaneDlg* MainWindow() {
  return static_cast<CQuilvaneDlg*>(AfxGetMainWnd());
}

// The counters are 32-bit as the window shows them; they wrap rather than
// overflow.
int WrappingAdd(int value, size_t amount) {
  return static_cast<int>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(amount));
}

// The prefix template expanded with the clock fields as they stand and %C as
// the send number in decimal. The buffer is sized for the longest expansion
// the template can have: a literal byte gives one byte and a '%' pair at most
// the longer of a year's four characters and the number's digits, so two
// template bytes never give more than that, and nothing is cut.
std::string ExpandPrefix(const CString& tmpl, const CQuilvaneDlg& main, int sendSeq) {
  const std::string ansi = send::ToAnsi(tmpl);
  const std::string sequence = std::to_string(sendSeq);
  const size_t perPair = std::max<size_t>(4, sequence.size());
  std::string prefix((ansi.size() / 2) * perPair + ansi.size() % 2 + 1, '\0');  // + the NUL
  const send::ClockValues clock{main.m_nYear, main.m_nMonth,  main.m_nDay,
                                main.m_nHour, main.m_nMinute, main.m_nSecond};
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

CTab1Diag::CTab1Diag() : CResizablePage(res::kTab1Template) {}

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
  CQuilvaneDlg* main = MainWindow();
  // A period that is not a number stops the exchange there (the layer has
  // said so); the send goes on with the members as they stand.
  UpdateData(TRUE);
  const std::string message = send::ToAnsi(m_strSendText);
  // Both modes test the flag again below, so a closed port sends nothing.
  if (main->m_bPortOpen == 0) AfxMessageBox(kOpenPortBeforeSending);

  if (m_bHexSend) {
    const std::vector<std::uint8_t> bytes = send::ParseHexText(message);
    if (main->m_bPortOpen) QueueAndCount(bytes.data(), bytes.size());
    return;  // the hint line keeps its text
  }
  if (main->m_bPortOpen == 0) return;
  // The number advances with every text send, prefix or not.
  m_nSendSeq = WrappingAdd(m_nSendSeq, 1);
  std::string payload = m_bInsert ? ExpandPrefix(m_strInsert, *main, m_nSendSeq) : std::string();
  payload += message;
  QueueAndCount(payload.data(), payload.size());
  // The hint line shows exactly what went out, prefix included.
  main->m_editHint.SetWindowText(send::FromAnsi(payload));
}

void CTab1Diag::QueueAndCount(const void* data, size_t length) {
  CQuilvaneDlg* main = MainWindow();
  main->m_serial.EnqueueTx(static_cast<const std::uint8_t*>(data), static_cast<int>(length));
  // Bytes the transmit ring had no room for count as sent too.
  m_nSentTotal = WrappingAdd(m_nSentTotal, length);
  main->m_editTxCount.SetWindowText(FormatDecimal(m_nSentTotal));
}

void CTab1Diag::OnBnClickedAutoSend() {
  CQuilvaneDlg* main = MainWindow();
  if (main->m_bPortOpen == 0) {
    AfxMessageBox(kOpenPortFirst);
    static_cast<CButton*>(GetDlgItem(IDC_CHECK_AUTOSEND))->SetCheck(0);
    return;
  }
  UpdateData(TRUE);
  if (m_bAutoSend == 0) {
    if (main->m_nAutoSendTimerId != 0) {
      main->KillTimer(static_cast<UINT_PTR>(main->m_nAutoSendTimerId));
      main->m_nAutoSendTimerId = 0;
    }
    EnableSendControls(TRUE);
    return;
  }
  if (m_nPeriod != 0) {
    EnableSendControls(FALSE);
    main->m_nAutoSendTimerId = static_cast<int>(main->SetTimer(res::IDT_AUTOSEND, m_nPeriod));
    return;
  }
  AfxMessageBox(kSetThePeriod);
  static_cast<CButton*>(GetDlgItem(IDC_CHECK_AUTOSEND))->SetCheck(0);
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
  MainWindow()->m_editHint.SetWindowText(kHexAdvice);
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
  MainWindow()->m_editHint.SetWindowText(check.hint);
}
