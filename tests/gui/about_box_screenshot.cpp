// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the About box, opened from the main window's system
// menu, to the path given (default docs/about-box.png).
#include <QApplication>
#include <QTest>

#include "platform/gui/dialog.h"
#include "res/resource_ids.h"
#include "tests/gui/screenshot_session.h"

int main(int argc, char* argv[]) {
  qvtest::ScreenshotSession session;
  const char* path = argc > 1 ? argv[1] : "docs/about-box.png";
  bool saved = false;
  platform::SetModalDialogHook([&](platform::CDialog& about) {
    if (!QTest::qWaitForWindowExposed(about.GetWidget())) return;
    saved = session.Save(path, about.GetWidget());
    about.EndDialog(platform::IDOK);
  });
  session.Window().SendMessage(platform::WM_SYSCOMMAND, res::IDM_ABOUTBOX);
  platform::SetModalDialogHook(nullptr);
  return saved ? 0 : 1;
}
