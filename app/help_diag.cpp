// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help_diag.h"

#include "layout/anchor_tables.h"
#include "res/help_text.h"
#include "res/resource_ids_pages.h"
#include "res/strings.h"
#include "res/templates.h"

using namespace platform;
using namespace res::help;

const MessageMapEntry<CHelpDiag> CHelpDiag::kMessageMap[] = {
    {WM_SIZE, 0, &CHelpDiag::OnSize},
};

bool CHelpDiag::OnMessage(const Message& msg, LRESULT& result) {
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

CHelpDiag::CHelpDiag() : CResizablePage(res::kHelpTemplate) {}

void CHelpDiag::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_EDIT_HELPTEXT, m_strHelpText);
}

BOOL CHelpDiag::OnInitDialog() {
  CDialog::OnInitDialog();
  RegisterLayout(layout::kHelpAnchors);

  SetDlgItemText(IDC_HELP_TITLE, u"Quilvane (岚雀串口) " + CString(res::APP_VERSION) + u" 版, " +
                                     CString(res::kRightsNotice));

  m_strHelpText.clear();
  for (std::u16string_view piece : res::HelpTextPieces()) m_strHelpText += piece;

  // The template's edit has no scroll bar, and the text is about twice its
  // height: a bar that appears while the text overflows shows how far it goes.
  static_cast<CEdit*>(GetDlgItem(IDC_EDIT_HELPTEXT))->ShowVScrollBarWhenNeeded();
  UpdateData(FALSE);
  return TRUE;
}
