// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window showing the help page to the path
// given (default docs/help-page.png).
#include "tests/gui/screenshot_session.h"

int main(int argc, char* argv[]) {
  qvtest::ScreenshotSession session;
  session.ShowTab(3);
  return session.Save(argc > 1 ? argv[1] : "docs/help-page.png") ? 0 : 1;
}
