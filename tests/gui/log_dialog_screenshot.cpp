// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the log settings dialog, as it opens over the main
// window with a file and a header chosen, to the path given (default
// docs/log-dialog.png).
#include <QAbstractButton>

#include "res/resource_ids.h"
#include "tests/gui/screenshot_session.h"

int main(int argc, char* argv[]) {
  qvtest::ScreenshotSession session;
  CQuilvaneDlg& window = session.Window();
  window.m_logDialog.m_strFileName = u"/home/user/logs/串口日志.txt";
  window.m_logDialog.m_strHeadAppend = u"[%Y-%M-%D %h:%m:%s] %C ";
  bool saved = false;
  platform::SetModalDialogHook([&](platform::CDialog& dialog) {
    saved = session.Save(argc > 1 ? argv[1] : "docs/log-dialog.png", dialog.GetWidget());
  });
  qobject_cast<QAbstractButton*>(window.GetDlgItem(res::IDC_BTN_LOGSET)->GetWidget())->click();
  platform::SetModalDialogHook(nullptr);
  return saved ? 0 : 1;
}
