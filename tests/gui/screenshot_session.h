// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every screenshot program of the docs needs: the main window on the
// offscreen platform with a pseudo-terminal mapped as COM1, and a way to save
// a picture of it or of one of its widgets.
#include <memory>
#include <string>

#include "app/quilvane_dlg.h"
#include "tests/gui/gui_test_support.h"

class QWidget;

namespace qvtest {

class ScreenshotSession {
 public:
  // COM1 is the session's own pseudo-terminal, or the device at `com1Path`
  // (the device simulator's, say).
  explicit ScreenshotSession(const std::string& com1Path = {});
  ~ScreenshotSession();

  CQuilvaneDlg& Window() { return *m_dlg; }
  PseudoTerminal& Device() { return m_device; }
  // Clicks "打开串口" as a user would.
  void OpenPort();
  // Selects tab `index` as a click on the tab strip would.
  void ShowTab(int index);
  // Sends `text` (CP936) from the device and waits until it was received.
  void Receive(const std::u16string& text);
  // Saves a picture of `widget` (the whole window when null) to `path` and
  // says so on standard output; false when it could not be written.
  bool Save(const char* path, QWidget* widget = nullptr);

 private:
  PseudoTerminal m_device;
  std::unique_ptr<CQuilvaneDlg> m_dlg;
};

}  // namespace qvtest
