#pragma once
// The single-send page: one free-form message sent as text, with an optional
// %-template prefix, or as hex digits, on a click of its send button or on
// each tick of the main window's timed-send timer.
#include "layout/resizable_page.h"
#include "platform/gui/dialog_layer.h"

class CTab1Diag : public layout::CResizablePage {
 public:
  CTab1Diag();

  // Members in declared order. The settings file fills m_bHexSend,
  // m_strSendText, m_nPeriod and m_strInsert; the main window resets
  // m_nSentTotal when the port opens and, when it closes, stops timed send
  // through m_bAutoSend, m_btnSend and the period edit.
  // (m_layout, the page's anchoring layout, comes first, from the base.)
  int m_bHexSend = 0;
  platform::CString m_strSendText;
  int m_nSentTotal = 0;          // bytes this page passed to the engine since the port opened
  platform::UINT m_nPeriod = 0;  // timed-send period in ms
  int m_bAutoSend = 0;
  platform::CButton m_btnSend;
  int m_bInsert = 0;
  platform::CString m_strInsert;  // the prefix template
  int m_nSendSeq = 0;             // what %C of the prefix shows

  // Sends the message once: the send button, and each tick of timed send.
  void OnBnClickedSend();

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

  // Hands `length` bytes to the engine and shows the page's new total.
  void QueueAndCount(const void* data, size_t length);
  void EnableSendControls(platform::BOOL enable);

  static const platform::MessageMapEntry<CTab1Diag> kMessageMap[];
};
