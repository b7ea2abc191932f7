#pragma once
// The help page, the main window's fourth tab: the program's icon, title
// line and notice over a read-only text that describes its functions and
// its change history.
#include "platform/gui/dialog_layer.h"

class CHelpDiag : public platform::CDialog {
 public:
  CHelpDiag();

  // Members in declared order.
  // later: anchoring layout (m_layout comes first)
  platform::CString m_strHelpText;

 protected:
  platform::BOOL OnInitDialog() override;
  void DoDataExchange(platform::CDataExchange* pDX) override;
  // later: anchoring layout (WM_SIZE goes to the pages' resize handler)
};
