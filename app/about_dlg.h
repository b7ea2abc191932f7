// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box: the version line and the build line under the program's
// name, rights notice and feedback request. The main window runs it modally
// from its system menu; OK, Esc and the close box end it.
#include "platform/gui/dialog_layer.h"

class CAboutDlg : public platform::CDialog {
 public:
  CAboutDlg();

  // Members in declared order.
  platform::CStatic m_staticBuild;
  platform::CStatic m_staticVersion;

 protected:
  platform::BOOL OnInitDialog() override;
  void DoDataExchange(platform::CDataExchange* pDX) override;
};
