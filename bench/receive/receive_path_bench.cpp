// SPDX-License-Identifier: GPL-3.0-or-later
// The whole receive path, headless: a pseudo-terminal as the device, the
// serial engine, and the main window's receive display, in text and in hex.
// Prints the bytes per second the path sustains against the fastest line
// rate the window offers (1382400 baud = 138240 bytes/s).
#include <poll.h>
#include <unistd.h>

#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "platform/serial/ports/com_ports.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"

namespace {

constexpr double kFastestLineBytesPerSecond = 138240.0;

// Lines of 64 bytes: ASCII, two GBK characters and CR LF, as a device
// printing Chinese log lines would send them.
std::string MakeStream(size_t bytes) {
  const std::string line =
      "temp=23.5 humi=41 \xC4\xE3\xBA\xC3 0123456789 abcdefghijklmnopqrstuvwxy\r\n";
  std::string stream;
  while (stream.size() < bytes) stream += line;
  stream.resize(bytes);
  return stream;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, std::min<size_t>(4096, bytes.size() - done));
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
}

// Sends `bytes` through the device and runs the window's event loop until
// the window has counted all of them; returns bytes per second.
double MeasureOnce(bool hexDisplay, size_t bytes) {
  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  dlg.Create();
  auto widget = [&](int id) { return dlg.GetDlgItem(id)->GetWidget(); };
  qobject_cast<QCheckBox*>(widget(res::IDC_CHECK_HEXDISP))->setChecked(hexDisplay);
  qobject_cast<QPushButton*>(widget(res::IDC_BTN_OPEN))->click();
  if (dlg.m_bPortOpen != 1) {
    std::fprintf(stderr, "the port did not open\n");
    std::exit(1);
  }

  const std::string stream = MakeStream(bytes);
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (static_cast<size_t>(dlg.m_nRxCount) >= bytes) loop.quit();
  });
  check.start(5);
  const auto start = std::chrono::steady_clock::now();
  std::thread writer([&] { WriteAll(device.Master(), stream); });
  loop.exec();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writer.join();
  qobject_cast<QPushButton*>(widget(res::IDC_BTN_OPEN))->click();
  dlg.DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
  return static_cast<double>(bytes) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const size_t bytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 8u << 20;
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;  // the port list may have nothing to show
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  std::printf("receive path, pty -> engine -> display, %zu bytes per run\n", bytes);
  for (const bool hex : {false, true}) {
    const double rate = MeasureOnce(hex, bytes);
    std::printf("  %-5s display: %12.0f bytes/s  (%6.1f x 138240 bytes/s)\n", hex ? "hex" : "text",
                rate, rate / kFastestLineBytesPerSecond);
  }
  return 0;
}
