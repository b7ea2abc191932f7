// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The single-send page: one free-form message sent as text, with an optional
// %-template prefix, or as hex digits, on a click of its send button or on
// each tick of the main window's timed-send timer.
#include "layout/resizable_page.h"
#include "platform/gui/dialog_layer.h"
#include "send/page_host.h"

class CTab1Diag : public layout::CResizablePage {
 public:
  explicit CTab1Diag(send::PageHost& host);

  // Members in declared order. The settings file fills m_bHexSend,
  // m_strSendText, m_nPeriod and m_strInsert; the main window resets
  // m_nSentTotal when the port opens and, when it closes, ends timed send
  // with EndTimedSend.
  // (m_layout, the page's anchoring layout, comes first, from the base.)
  int m_bHexSend = 0;
  platform::CString m_strSendText;
  int m_nSentTotal = 0;          // bytes the engine queued for this page since the port opened
  platform::UINT m_nPeriod = 0;  // timed-send period in ms
  int m_bAutoSend = 0;
  platform::CButton m_btnSend;
  int m_bInsert = 0;
  platform::CString m_strInsert;  // the prefix template
  int m_nSendSeq = 0;             // what %C of the prefix shows

  // Sends the message once: the send button, and each tick of timed send
  // that finds nothing of an earlier send waiting for the device.
  void OnBnClickedSend();
  // Timed send stops (the port closed): the check box shows it cleared and
  // the send button and the period edit are enabled again.
  void EndTimedSend();

 protected:
  platform::BOOL OnInitDialog() override;
  void DoDataExchange(platform::CDataExchange* pDX) override;
  bool OnMessage(const platform::Message& msg, platform::LRESULT& result) override;

 private:
  // Handlers, in the order of the message map.
  void OnBnClickedAutoSend();
  void OnBnClickedHexSend();
  void OnDestroy();
  void OnEnChangeSendText();

  void EnableSendControls(platform::BOOL enable);

  send::PageHost& m_host;
  bool m_bTimedSendRuns = false;  // between the host's StartTimedSend and StopTimedSend

  static const platform::MessageMapEntry<CTab1Diag> kMessageMap[];
};
