// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The multi-send page: a store of 100 commands shown ten at a time on pages
// 0 to 9; each row sends its command as text or hex digits, optionally
// followed by CR LF.
#include <array>

#include "layout/resizable_page.h"
#include "platform/gui/dialog_layer.h"
#include "res/resource_ids_pages.h"
#include "send/page_host.h"

class CTab2Diag : public layout::CResizablePage {
 public:
  static constexpr int kRowCount = res::tab2::kRowCount;
  static constexpr int kPageCount = 10;
  static constexpr int kCommandCount = kRowCount * kPageCount;

  explicit CTab2Diag(send::PageHost& host);

  // Members in declared order. The main window reads and writes the current
  // page and the store (settings file) and resets the running total when the
  // port opens.
  // (m_layout, the page's anchoring layout, comes first, from the base.)
  int m_nCurPage = 0;  // the page shown; ShowCurrentPage and the switches keep it in 0-9
  std::array<int, kRowCount> m_bRowHex{};
  std::array<int, kRowCount> m_bRowCrLf{};
  std::array<platform::CString, kRowCount> m_strRowText;
  std::array<int, kCommandCount> m_bItemHex{};
  std::array<int, kCommandCount> m_bItemCrLf{};
  std::array<platform::CString, kCommandCount> m_strItemText;
  int m_nSentTotal = 0;  // bytes the engine queued for this page since the port opened

  // Shows page m_nCurPage of the store in the rows and the controls (after
  // the settings are loaded). A page outside 0-9 is first brought to the
  // nearest end.
  void ShowCurrentPage();

 protected:
  platform::BOOL OnInitDialog() override;
  void DoDataExchange(platform::CDataExchange* pDX) override;
  bool OnMessage(const platform::Message& msg, platform::LRESULT& result) override;

 private:
  // Handlers, in the order of the message map. Each row handler is the
  // operation of the ten like controls, for the row the map names.
  void OnBnClickedMultiFirst();
  void OnBnClickedMultiLast();
  void OnBnClickedMultiNext();
  void OnBnClickedMultiPrev();
  void OnEnChangeMultiCmd(int row);
  void OnBnClickedMultiHex(int row);
  void OnBnClickedMultiCrLf(int row);
  void OnBnClickedMultiSend(int row);

  // The store's number of the command shown in `row`.
  int CommandOf(int row) const;
  // Captions and row members from the store's page m_nCurPage.
  void LoadRowsFromStore();
  // The page switch shared by the four buttons: saves the rows into the page
  // shown, then shows page `newPage`.
  void SwitchPage(int (*newPage)(int oldPage));

  send::PageHost& m_host;

  // The four page switches, then four groups of ten row controls.
  static constexpr int kMessageMapSize = 1 + 4 + 4 * kRowCount;
  static const std::array<platform::MessageMapEntry<CTab2Diag>, kMessageMapSize> kMessageMap;
};
