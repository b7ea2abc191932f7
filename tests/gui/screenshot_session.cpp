// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/gui/screenshot_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QTabBar>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"

namespace qvtest {

// Drives the main window for pictures: the constructor maps COM1, replaces the port listing and
// creates the dialog, and the other methods act on that one dialog. The port map is set before the
// dialog exists, so the window's listings see COM1. Callers open the port before Receive, which
// writes to the session's own pseudo-terminal and so needs a session made without com1Path.
ScreenshotSession::ScreenshotSession(const std::string& com1Path) {
  App();
  SetPortMap("COM1=" + (com1Path.empty() ? m_device.SlavePath() : com1Path));
  CQuilvaneDlg::s_pfnListPorts = [] {
    return platform::ListSerialPorts("/nonexistent-sysfs-tty", std::getenv("QUILVANE_PORTS"));
  };
  m_dlg = std::make_unique<CQuilvaneDlg>();
  platform::AfxSetMainWnd(m_dlg.get());
  m_dlg->Create();
}

ScreenshotSession::~ScreenshotSession() {
  m_dlg->DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
}

void ScreenshotSession::OpenPort() {
  qobject_cast<QAbstractButton*>(m_dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget())->click();
}

void ScreenshotSession::ShowTab(int index) {
  auto* tabs = static_cast<platform::detail::TabControlWidget*>(
      m_dlg->GetDlgItem(res::IDC_TAB_PAGES)->GetWidget());
  tabs->Strip()->setCurrentIndex(index);
  QApplication::processEvents();
}

void ScreenshotSession::Receive(const std::u16string& text) {
  const std::string bytes = platform::EncodeAnsi(text);
  // Read before the write, so bytes that arrive at once still count. The target is in encoded
  // bytes, not characters: a Chinese character adds 2 in CP936.
  const int before = m_dlg->m_nRxCount;
  m_device.Write(bytes);
  WaitUntil([&] { return m_dlg->m_nRxCount == before + static_cast<int>(bytes.size()); });
  QApplication::processEvents();
}

bool ScreenshotSession::Save(const char* path, QWidget* widget) {
  // Pending layout and paint events run first, so the grab shows the window's latest state.
  QApplication::processEvents();
  if (widget == nullptr) widget = m_dlg->GetWidget();
  const bool saved = widget->grab().save(QString::fromLocal8Bit(path));
  std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", path, widget->width(),
              widget->height());
  return saved;
}

}  // namespace qvtest
