// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/tab2_diag.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/anchor_tables.h"
#include "res/templates.h"
#include "send/ansi_text.h"
#include "send/content_rules.h"
#include "send/hex_text.h"
#include "send/page_host.h"

using namespace platform;
using namespace res::tab2;

namespace {

constexpr int kLastPage = CTab2Diag::kPageCount - 1;

// A page number from outside (an edited settings file) brought to the
// nearest page, so that no row ever reaches past the store.
int ClampPage(int page) {
  return std::clamp(page, 0, kLastPage);
}

// A send button's caption: its command number with two digits.
CString CommandCaption(int command) {
  return {static_cast<char16_t>(u'0' + command / 10), static_cast<char16_t>(u'0' + command % 10)};
}

// The bytes one send of a command hands to the engine: its hex bytes or its
// ANSI text, then CR LF when the row asks for it. The buffer is as long as
// the command makes it, so every command the edit can hold goes out whole.
std::vector<uint8_t> CommandPayload(const CString& text, bool hex, bool crLf) {
  const std::string ansi = send::ToAnsi(text);
  std::vector<uint8_t> payload =
      hex ? send::ParseHexText(ansi) : std::vector<uint8_t>(ansi.begin(), ansi.end());
  if (crLf) payload.insert(payload.end(), {0x0D, 0x0A});
  return payload;
}

}  // namespace

constexpr std::array<MessageMapEntry<CTab2Diag>, CTab2Diag::kMessageMapSize>
    CTab2Diag::kMessageMap = [] {
      std::array<MessageMapEntry<CTab2Diag>, kMessageMapSize> map{};
      int n = 0;
      map[n++] = {WM_SIZE, 0, static_cast<void (CTab2Diag::*)(UINT, int, int)>(&CTab2Diag::OnSize)};
      map[n++] = {BN_CLICKED, IDC_MULTI_FIRST, &CTab2Diag::OnBnClickedMultiFirst};
      map[n++] = {BN_CLICKED, IDC_MULTI_LAST, &CTab2Diag::OnBnClickedMultiLast};
      map[n++] = {BN_CLICKED, IDC_MULTI_NEXT, &CTab2Diag::OnBnClickedMultiNext};
      map[n++] = {BN_CLICKED, IDC_MULTI_PREV, &CTab2Diag::OnBnClickedMultiPrev};
      // Each group binds the like controls of the ten rows to one handler,
      // which gets the row from the map.
      struct RowGroup {
        UINT event;
        const std::array<int, kRowCount>& ids;
        void (CTab2Diag::*handler)(int row);
      };
      const RowGroup groups[] = {
          {EN_CHANGE, kRowCmdIds, &CTab2Diag::OnEnChangeMultiCmd},
          {BN_CLICKED, kRowHexIds, &CTab2Diag::OnBnClickedMultiHex},
          {BN_CLICKED, kRowCrLfIds, &CTab2Diag::OnBnClickedMultiCrLf},
          {BN_CLICKED, kRowSendIds, &CTab2Diag::OnBnClickedMultiSend},
      };
      for (const RowGroup& group : groups) {
        for (int r = 0; r < kRowCount; ++r)
          map[n++] = {group.event, group.ids[r], group.handler, r};
      }
      // Not a constant expression (so the build fails) if the size is wrong.
      if (n != kMessageMapSize) throw "multi-send page: message map size mismatch";
      return map;
    }();

bool CTab2Diag::OnMessage(const Message& msg, LRESULT& result) {
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

CTab2Diag::CTab2Diag(send::PageHost& host) : CResizablePage(res::kTab2Template), m_host(host) {}

void CTab2Diag::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MULTI_PAGE, m_nCurPage);
  for (int r = 0; r < kRowCount; ++r) DDX_Check(pDX, kRowHexIds[r], m_bRowHex[r]);
  for (int r = 0; r < kRowCount; ++r) DDX_Check(pDX, kRowCrLfIds[r], m_bRowCrLf[r]);
  for (int r = 0; r < kRowCount; ++r) DDX_Text(pDX, kRowCmdIds[r], m_strRowText[r]);
}

BOOL CTab2Diag::OnInitDialog() {
  CDialog::OnInitDialog();
  RegisterLayout(layout::kTab2Anchors);
  // The store starts empty; the current page and the rows stay as they are.
  m_bItemHex.fill(0);
  m_bItemCrLf.fill(0);
  m_strItemText.fill(CString());
  m_nSentTotal = 0;
  return TRUE;
}

int CTab2Diag::CommandOf(int row) const {
  return ClampPage(m_nCurPage) * kRowCount + row;
}

void CTab2Diag::LoadRowsFromStore() {
  m_nCurPage = ClampPage(m_nCurPage);
  for (int r = 0; r < kRowCount; ++r) {
    const int command = CommandOf(r);
    GetDlgItem(kRowSendIds[r])->SetWindowText(CommandCaption(command));
    m_bRowHex[r] = m_bItemHex[command];
    m_bRowCrLf[r] = m_bItemCrLf[command];
    m_strRowText[r] = m_strItemText[command];
  }
}

void CTab2Diag::ShowCurrentPage() {
  LoadRowsFromStore();
  UpdateData(FALSE);
}

void CTab2Diag::SwitchPage(int (*newPage)(int oldPage)) {
  UpdateData(TRUE);
  // The rows go back into the page they show, then the new page comes in.
  const int oldPage = ClampPage(m_nCurPage);
  m_nCurPage = oldPage;
  for (int r = 0; r < kRowCount; ++r) {
    const int command = CommandOf(r);
    m_bItemHex[command] = m_bRowHex[r];
    m_bItemCrLf[command] = m_bRowCrLf[r];
    m_strItemText[command] = m_strRowText[r];
  }
  m_nCurPage = newPage(oldPage);
  LoadRowsFromStore();
  UpdateData(FALSE);
}

void CTab2Diag::OnBnClickedMultiFirst() {
  SwitchPage([](int) { return 0; });
}

void CTab2Diag::OnBnClickedMultiLast() {
  SwitchPage([](int) { return kLastPage; });
}

void CTab2Diag::OnBnClickedMultiNext() {
  SwitchPage([](int page) { return std::min(page + 1, kLastPage); });
}

void CTab2Diag::OnBnClickedMultiPrev() {
  SwitchPage([](int page) { return std::max(page - 1, 0); });
}

void CTab2Diag::OnEnChangeMultiCmd(int row) {
  UpdateData(TRUE);
  m_strItemText[CommandOf(row)] = m_strRowText[row];
  // The count covers the CR LF the row appends, unlike the other pages' hints.
  size_t count = send::ContentByteCount(m_strRowText[row], m_bRowHex[row] != 0);
  if (m_bRowCrLf[row]) count += 2;
  m_host.ShowHint(send::ByteCountHint(count));
}

void CTab2Diag::OnBnClickedMultiHex(int row) {
  UpdateData(TRUE);
  m_bItemHex[CommandOf(row)] = m_bRowHex[row];
}

void CTab2Diag::OnBnClickedMultiCrLf(int row) {
  UpdateData(TRUE);
  m_bItemCrLf[CommandOf(row)] = m_bRowCrLf[row];
}

void CTab2Diag::OnBnClickedMultiSend(int row) {
  UpdateData(TRUE);
  if (!m_host.PortOpen()) {
    AfxMessageBox(CString(send::kOpenPortBeforeSending));
    return;
  }
  const std::vector<uint8_t> payload =
      CommandPayload(m_strRowText[row], m_bRowHex[row] != 0, m_bRowCrLf[row] != 0);
  send::TransmitAndCount(m_host, payload, m_nSentTotal);
}
