// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the whole program around an open port, with the real main
// window and a pty as COM1 (run it on Xvfb with bench/window/run_gui_figures.sh):
//   - the delay from a click on "发送数据" (single-send page) to the first
//     byte at the device side, median and max over a number of clicks;
//   - the CPU the program uses in a stretch of idle time with the port open;
//   - the time from the device going away while data flows to "串口已断开"
//     in the hint line, and the CPU the program uses after it;
//   - the time from the device coming back (a link made anew on a new pty)
//     to the port open again, and the CPU of the idle window while it waits
//     for the device (the device watch).
//
//   window_figures_bench [idle seconds] [clicks] [replugs]   (default 10 s, 50, 10)
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/quilvane_dlg.h"
#include "bench/process_figures.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/testkit/linked_device.h"
#include "tests/testkit/pty_pair.h"
#include "tests/testkit/vanishing_device.h"

using namespace platform;
using namespace res;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the window's event loop for `seconds` and returns the CPU the process
// used meanwhile.
double CpuWhileRunning(double seconds) {
  const double before = qvbench::ProcessCpuSeconds();
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  return qvbench::ProcessCpuSeconds() - before;
}

class Window {
 public:
  explicit Window(const std::string& devicePath) {
    qvtest::SetPortMap("COM1=" + devicePath);
    m_dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(m_dlg.get());
    m_dlg->Create();
    if (!QTest::qWaitForWindowExposed(m_dlg->GetWidget())) {
      std::fprintf(stderr, "the main window did not show\n");
      std::exit(1);
    }
    Click(m_dlg->GetDlgItem(IDC_BTN_OPEN)->GetWidget());
    if (m_dlg->m_bPortOpen != 1) {
      std::fprintf(stderr, "the port did not open\n");
      std::exit(1);
    }
  }
  ~Window() {
    m_dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
  }
  CQuilvaneDlg& Dlg() { return *m_dlg; }
  static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

 private:
  std::unique_ptr<CQuilvaneDlg> m_dlg;
};

// Waits for `count` bytes on `fd`; the time the first came, or nothing
// within a second.
std::optional<Clock::time_point> ReadBytes(int fd, size_t count) {
  std::optional<Clock::time_point> first;
  size_t got = 0;
  while (got < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return std::nullopt;
    if (!first) first = Clock::now();
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) got += static_cast<size_t>(n);
  }
  return first;
}

void MeasureClickToFirstByte(int clicks) {
  qvtest::PseudoTerminal device;
  Window window(device.SlavePath());
  CTab1Diag& page = window.Dlg().m_pageSingle;
  QWidget* edit = page.GetDlgItem(tab1::IDC_EDIT_SENDTEXT)->GetWidget();
  edit->setFocus();
  QTest::keyClicks(edit, "ping");
  QWidget* send = page.GetDlgItem(tab1::IDC_BTN_SEND)->GetWidget();
  std::vector<double> delays;
  for (int i = 0; i < clicks; ++i) {
    QTest::qWait(20);  // the window idles between clicks, as it would
    const auto click = Clock::now();
    Window::Click(send);
    const std::optional<Clock::time_point> first = ReadBytes(device.Master(), 4);
    if (!first) {
      std::printf("click %d: the message did not reach the device\n", i + 1);
      continue;
    }
    delays.push_back(std::chrono::duration<double, std::milli>(*first - click).count());
  }
  if (delays.empty()) return;
  std::sort(delays.begin(), delays.end());
  std::printf(
      "click on 发送数据 -> first byte at the device: median %.3f ms, max %.3f ms, "
      "min %.3f ms over %zu clicks (target < 10 ms)\n",
      delays[delays.size() / 2], delays.back(), delays.front(), delays.size());
}

void MeasureIdle(double seconds) {
  qvtest::PseudoTerminal device;
  Window window(device.SlavePath());
  CpuWhileRunning(0.5);  // start-up work of the opening settles
  const double cpu = CpuWhileRunning(seconds);
  std::printf("idle with the port open: CPU %.4f s in %.0f s (target < 0.01 s in 10 s)\n", cpu,
              seconds);
}

bool HintSays(CQuilvaneDlg& dlg, const char* text, int timeoutMs) {
  return qvtest::WaitUntil([&] { return qvtest::ToUtf8(dlg.m_editHint.GetWindowText()) == text; },
                           timeoutMs);
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void MeasureDeviceLoss(double seconds) {
  qvtest::PtyPair lost;  // holds no slave side: closing the master hangs up
  Window window(lost.SlavePath());
  qvtest::VanishingDevice device(lost, 512 * 1024);
  if (!HintSays(window.Dlg(), "串口已断开", 60000) || !device.Gone()) {
    std::printf("the window did not say the device went away\n");
    return;
  }
  const double toHint = Milliseconds(Clock::now() - device.GoneAt());
  const double cpu = CpuWhileRunning(seconds);
  std::printf(
      "device gone while data flowed -> \"串口已断开\": %.1f ms (target < 200 ms), %d of %zu "
      "bytes counted; then CPU %.4f s in %.0f s\n",
      toHint, window.Dlg().m_nRxCount, device.Written(), cpu, seconds);
}

void MeasureReplug(int rounds, double seconds) {
  char folder[] = "/tmp/qv-replug-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  const std::string link = std::string(folder) + "/serial-link";
  std::vector<double> delays;
  {
    qvtest::LinkedDevice device(link);
    Window window(link);
    for (int i = 0; i < rounds; ++i) {
      device.Unplug();
      if (!HintSays(window.Dlg(), "串口已断开", 10000)) break;
      if (i == 0) {
        const double cpu = CpuWhileRunning(seconds);
        std::printf(
            "idle, port closed after the unplug, waiting for the device: CPU %.4f s in "
            "%.0f s (target < 0.01 s in 10 s)\n",
            cpu, seconds);
      } else {
        QTest::qWait(100);
      }
      device.Plug();
      const auto back = Clock::now();
      if (!qvtest::WaitUntil([&] { return window.Dlg().m_bPortOpen == 1; }, 10000)) break;
      delays.push_back(Milliseconds(Clock::now() - back));
    }
  }
  std::filesystem::remove_all(folder);
  if (delays.empty()) {
    std::printf("the port was not opened again\n");
    return;
  }
  std::sort(delays.begin(), delays.end());
  std::printf(
      "device back -> port open again: median %.1f ms, max %.1f ms over %zu replugs "
      "(target < 1000 ms)\n",
      delays[delays.size() / 2], delays.back(), delays.size());
}

}  // namespace

int main(int argc, char** argv) {
  const double idleSeconds = argc > 1 ? std::strtod(argv[1], nullptr) : 10.0;
  const int clicks = argc > 2 ? std::atoi(argv[2]) : 50;
  const int replugs = argc > 3 ? std::atoi(argv[3]) : 10;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;  // none expected; printed below
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  std::printf("main window figures on platform %s\n", qPrintable(QGuiApplication::platformName()));
  MeasureClickToFirstByte(clicks);
  MeasureIdle(idleSeconds);
  MeasureDeviceLoss(3.0);
  MeasureReplug(replugs, idleSeconds);
  for (const CString& text : boxes.Texts()) {
    std::printf("message box: %s\n", qvtest::ToUtf8(text).c_str());
  }
  return boxes.Texts().empty() ? 0 : 1;
}
