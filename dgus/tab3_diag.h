// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The DGUS page, third tab of the main window: header, command, address and
// payload of a frame for a DGUS touch screen, its preview as hex bytes while
// typing, its send button, and buttons that send the fixed frames (switch
// screen, clear curves, ask for the version).
#include <cstdint>

#include "dgus/frame_builders.h"
#include "layout/resizable_page.h"
#include "platform/gui/dialog_layer.h"
#include "send/page_host.h"

class CTab3Diag : public layout::CResizablePage {
 public:
  explicit CTab3Diag(send::PageHost& host);

  // Members in declared order. The main window resets m_nSentTotal when it
  // opens the port; the settings file fills the four texts and m_bDecValue.
  // (m_layout, the page's anchoring layout, comes first, from the base.)
  int m_nFrameLen = 0;
  uint8_t m_frame[dgus::kFrameBufferSize] = {};  // the last frame built, up to m_nFrameLen
  platform::CString m_strContent;
  platform::CString m_strHead;
  platform::CString m_strIns;
  platform::CString m_strAddr;
  int m_nSentTotal = 0;  // bytes this page has passed to the engine
  int m_nScreen = 0;     // index of the screen list = screen number 0-255
  int m_bDecValue = 0;   // 1: the content is a list of decimal numbers

 protected:
  platform::BOOL OnInitDialog() override;
  void DoDataExchange(platform::CDataExchange* pDX) override;
  bool OnMessage(const platform::Message& msg, platform::LRESULT& result) override;

 private:
  // Handlers, in the order of the message map.
  void OnEnChangeDgusFields();
  void OnEnChangeDgusContent();
  void OnBnClickedDgusSend();
  void OnBnClickedDgusSwitch();
  void OnCbnSelchangeDgusScreen();
  void OnBnClickedDgusClearCurve();
  void OnBnClickedDgusNext();
  void OnBnClickedDgusPrev();
  void OnBnClickedDgusVersion();

  dgus::BuildResult BuildDataFrameFromFields();
  dgus::BuildResult BuildSwitchScreenFrameFromFields();
  void StepScreenAndSwitch(int step);
  void ShowFramePreview(const dgus::BuildResult& built);
  // The last step of every sending handler, once the frame is previewed.
  void SendDgusFrame(const dgus::BuildResult& built);

  send::PageHost& m_host;

  static const platform::MessageMapEntry<CTab3Diag> kMessageMap[];
};
