// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the progress window of a raw file send two seconds in,
// the device reading at the line rate of 115200 baud (default
// docs/file-transfer.png).
#include <poll.h>
#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/gui/file_dialog.h"
#include "tests/gui/screenshot_session.h"

// Stages a raw file send against a pseudo terminal and saves a picture of its progress window. A
// second thread plays the device and reads at a limited pace, while the main thread opens the
// port, presses Ctrl+Shift+F, starts the send and takes the picture. A hook answers the file
// dialog with a generated file. The exit status is 0 only when the picture was saved.
int main(int argc, char* argv[]) {
  qvtest::ScreenshotSession session;
  const std::string path = qvtest::SettingsFolder() + "/firmware-v2.3.bin";
  std::ofstream(path, std::ios::binary) << std::string(300000, '\x5A');
  platform::SetFileDialogHook(
      [&](const platform::CFileDialog&) -> std::optional<platform::CString> {
        return platform::CString(path.begin(), path.end());
      });
  session.OpenPort();
  std::atomic<bool> stop{false};
  std::thread device([&] {
    const auto start = std::chrono::steady_clock::now();
    size_t got = 0;
    char block[512];
    while (!stop) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // 115200 baud at ten bits per byte is 11520 bytes a second. After two seconds about 23040 of
      // the 300000 bytes have been read, so the picture shows a send in progress.
      const auto allowed = static_cast<size_t>(seconds * 11520);
      pollfd pfd{session.Device().Master(), POLLIN, 0};
      if (allowed <= got || poll(&pfd, 1, 5) <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const ssize_t n =
          read(session.Device().Master(), block, std::min(sizeof block, allowed - got));
      if (n > 0) got += static_cast<size_t>(n);
    }
  });
  session.Window().GetWidget()->activateWindow();
  if (!QTest::qWaitForWindowActive(session.Window().GetWidget())) return 1;
  QTest::keyClick(session.Window().GetWidget(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::qWait(200);
  files::TransferProgressWindow* window = session.Window().m_transferWindow.data();
  bool saved = false;
  if (window != nullptr) {
    QTest::mouseClick(window->StartButton(), Qt::LeftButton);
    QTest::qWait(2000);
    saved = session.Save(argc > 1 ? argv[1] : "docs/file-transfer.png", window);
    // The send is still running, so this click cancels it.
    QTest::mouseClick(window->Button(), Qt::LeftButton);
    QTest::qWait(200);
  }
  // Set before the join, as the device loop ends only on this flag.
  stop = true;
  device.join();
  platform::SetFileDialogHook(nullptr);
  std::filesystem::remove(path);
  return saved ? 0 : 1;
}
