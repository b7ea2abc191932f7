// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_dlg.h"

#include "app/build_info.h"
#include "res/resource_ids_pages.h"
#include "res/strings.h"
#include "res/templates.h"

using namespace platform;
using namespace res::about;

// Binds the dialog's two static controls to members and, as the dialog starts, writes the build
// and version texts into them.
CAboutDlg::CAboutDlg() : CDialog(res::kAboutTemplate) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ABOUT_BUILD, m_staticBuild);
  DDX_Control(pDX, IDC_ABOUT_VERSION, m_staticVersion);
}

BOOL CAboutDlg::OnInitDialog() {
  // Stays first: the members can take text only once DoDataExchange has bound them.
  CDialog::OnInitDialog();
  m_staticBuild.SetWindowText(app::FormatBuildLine(app::BuildDate(), app::BuildTime()));
  m_staticVersion.SetWindowText(u"Quilvane " + CString(res::APP_VERSION) + u" 版");
  return TRUE;
}
