// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help page, the main window's fourth tab: the program's icon, title
// line and notice over a read-only text that describes its functions and
// its change history.
#include "layout/resizable_page.h"
#include "platform/gui/dialog_layer.h"

class CHelpDiag : public layout::CResizablePage {
 public:
  CHelpDiag();

  // Members in declared order.
  // (m_layout, the page's anchoring layout, comes first, from the base.)
  platform::CString m_strHelpText;

 protected:
  platform::BOOL OnInitDialog() override;
  void DoDataExchange(platform::CDataExchange* pDX) override;
  bool OnMessage(const platform::Message& msg, platform::LRESULT& result) override;

 private:
  static const platform::MessageMapEntry<CHelpDiag> kMessageMap[];
};
