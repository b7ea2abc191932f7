// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/quilvane_app.h"

#include "app/quilvane_dlg.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_box.h"

using namespace platform;

namespace {

void ShowEngineMessage(const std::u16string& text) {
  AfxMessageBox(text);
}

}  // namespace

BOOL CQuilvaneApp::InitInstance() {
  // The engine's constructor reports its failures in a message box.
  CMySerialPort::s_showMessage = &ShowEngineMessage;
  CQuilvaneDlg dlg;
  AfxSetMainWnd(&dlg);
  dlg.DoModal();
  AfxSetMainWnd(nullptr);
  return FALSE;
}
