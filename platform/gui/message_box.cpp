// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/gui/dialog.h"
#include "platform/gui/termination_signals.h"
#include "platform/system_error.h"

namespace platform {

namespace {
MessageBoxHook g_hook;
}

void SetMessageBoxHook(MessageBoxHook hook) {
  // An empty hook brings the real box back.
  g_hook = std::move(hook);
}

int AfxMessageBox(const CString& text, UINT nType) {
  // The program is ending: nobody may be there to press OK.
  if (TerminationRequested()) {
    ReportSystemError(QString::fromStdU16String(text).toStdString(),
                      {"not shown in a box: the program is ending", 0});
    // The same answers as when the user closes the box, so a yes/no question is never taken as
    // agreed to.
    return (nType & MB_YESNO) ? IDNO : IDOK;
  }
  // Checked after the termination test, so a hook is not called once the program is ending.
  if (g_hook) return g_hook(text, nType);
  CWnd* owner = AfxGetMainWnd();
  QMessageBox box(owner != nullptr ? owner->GetWidget() : nullptr);
  box.setWindowTitle(QApplication::applicationDisplayName());
  box.setText(QString::fromStdU16String(text));
  // The flags are tested in this order, and with none of them set the box shows the warning icon.
  box.setIcon((nType & MB_ICONINFORMATION) ? QMessageBox::Information
              : (nType & MB_ICONERROR)     ? QMessageBox::Critical
              : (nType & MB_ICONQUESTION)  ? QMessageBox::Question
                                           : QMessageBox::Warning);
  if (nType & MB_YESNO) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Return and Escape both answer no; yes has to be chosen on purpose.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
  }
  box.setStandardButtons(QMessageBox::Ok);
  // The result is not needed: with one button, closing the box counts as OK.
  box.exec();
  return IDOK;
}

}  // namespace platform
