// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log settings dialog: the log file and the header template put at the
// start of every logged line. The main window keeps one for its whole life,
// so the dialog shows what it held the last time.
#include "platform/gui/dialog_layer.h"

class CLogDiag : public platform::CDialog {
 public:
  explicit CLogDiag(platform::CWnd* pParent = nullptr);

  // Members in declared order.
  platform::CString m_strFileName;    // full path of the log file
  platform::CString m_strHeadAppend;  // header template

 protected:
  void DoDataExchange(platform::CDataExchange* pDX) override;
  platform::BOOL OnInitDialog() override;
  bool OnMessage(const platform::Message& msg, platform::LRESULT& result) override;

 private:
  void OnBnClickedOk();
  void OnBnClickedLogBrowse();

  static const platform::MessageMapEntry<CLogDiag> kMessageMap[];
};
