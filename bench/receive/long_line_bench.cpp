// SPDX-License-Identifier: GPL-3.0-or-later
// Lines without a line feed through the whole receive path: the real main
// window, the port open on a pseudo-terminal, the receive area keeping the
// history the settings give (QV_LONG_LINE_HISTORY, 10000 by default). The
// device writes steps of 128 KiB in pieces of 8 KiB, one every 100 ms at
// most (the window's event loop runs until the counter shows each piece),
// so that the area's document takes its turns as the line grows. Prints the CPU
// seconds each step cost: with a cost bounded by the batch they stay flat as
// the line grows; a step that costs more the longer the line is shows as a
// rising column. Three streams:
//   1. 60-byte lines ended by CR alone (the area shows no break),
//   2. one line of 1 MiB without any line end,
//   3. the same lines ended by CR LF, for comparison.
// Run it on a display (bench/on_xvfb.sh) or headless (QT_QPA_PLATFORM=offscreen).
//
// Usage: long_line_bench [MiB per stream]
#include <poll.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/quilvane_dlg.h"
#include "bench/process_figures.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"

namespace {

constexpr size_t kStepBytes = size_t{128} * 1024;
// Pieces of a step, each given this much of the window's time at least:
// 80 KiB/s, about seven times 115200 baud.
constexpr size_t kPieceBytes = size_t{8} * 1024;
constexpr std::chrono::milliseconds kPiecePace{100};

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, std::min<size_t>(4096, bytes.size() - done));
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
}

// `lineEnd` after every 58 bytes of text; none: one line.
std::string MakeStep(const std::string& lineEnd) {
  const std::string text = "temp=23.5 humi=41 abcdefghijklmnopqrstuvwxyz 0123456789ABC";
  std::string step;
  while (step.size() < kStepBytes) step += lineEnd.empty() ? text + " " : text + lineEnd;
  step.resize(kStepBytes);
  return step;
}

struct StreamFigures {
  std::vector<double> cpuPerStep;
  double seconds = 0;
};

StreamFigures Run(CQuilvaneDlg& dlg, int master, const std::string& lineEnd, size_t steps) {
  auto* open = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(res::IDC_BTN_OPEN)->GetWidget());
  open->click();  // a fresh open: the counter starts at 0
  if (dlg.m_bPortOpen != 1) {
    std::fprintf(stderr, "the port did not open\n");
    std::exit(1);
  }
  qobject_cast<QAbstractButton*>(dlg.GetDlgItem(res::IDC_BTN_CLEAR)->GetWidget())->click();
  const std::string step = MakeStep(lineEnd);
  StreamFigures f;
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < steps; ++i) {
    const double cpu0 = qvbench::ProcessCpuSeconds();
    // A piece, then the window's loop until it is counted and the pace's
    // time is up: the area's document takes its turns as the line grows.
    for (size_t from = 0; from < step.size(); from += kPieceBytes) {
      WriteAll(master, step.substr(from, kPieceBytes));
      const auto wanted = static_cast<long long>(i * kStepBytes + from + kPieceBytes);
      const auto due = std::chrono::steady_clock::now() + kPiecePace;
      QEventLoop loop;
      QTimer check;
      QObject::connect(&check, &QTimer::timeout, [&] {
        if (dlg.m_nRxCount >= wanted && std::chrono::steady_clock::now() >= due) loop.quit();
      });
      check.start(5);
      loop.exec();
    }
    f.cpuPerStep.push_back(qvbench::ProcessCpuSeconds() - cpu0);
  }
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  open->click();  // close
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const double mib = argc > 1 ? std::strtod(argv[1], nullptr) : 1.0;
  const size_t steps = std::max<size_t>(1, static_cast<size_t>(mib * 1024 * 1024) / kStepBytes);
  const char* history = std::getenv("QV_LONG_LINE_HISTORY");
  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  std::ofstream(qvtest::SettingsFolder() + "/Quilvan.ini")
      << "[RECEIVE_VIEW]\nHISTORY_LINES=" << (history != nullptr ? history : "10000") << "\n";
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  dlg.Create();
  dlg.ShowWindow(platform::SW_SHOW);
  qvtest::WaitUntil([] { return false; }, 300);  // shown and painted

  std::printf(
      "lines without a line feed, %zu steps of 128 KiB (8 KiB per 100 ms), lines kept: %s\n", steps,
      history != nullptr ? history : "10000");
  const struct {
    const char* name;
    std::string lineEnd;
  } streams[] = {{"CR only", "\r"}, {"one line", ""}, {"CR LF", "\r\n"}};
  for (const auto& stream : streams) {
    const StreamFigures f = Run(dlg, device.Master(), stream.lineEnd, steps);
    double total = 0;
    std::printf("%-9s CPU s per step:", stream.name);
    for (const double cpu : f.cpuPerStep) {
      std::printf(" %.2f", cpu);
      total += cpu;
    }
    std::printf("; %.2f CPU s in all, %.1f s\n", total, f.seconds);
  }
  dlg.DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
  return 0;
}
