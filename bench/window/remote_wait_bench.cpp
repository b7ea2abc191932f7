// SPDX-License-Identifier: GPL-3.0-or-later
// The main window waiting for a serial server that went away, while the
// server that comes back is no good: one that takes the connection and says
// nothing (a raw TCP port mapped as rfc2217://), one that takes it and closes
// it at once (ser2net with its device gone), over RFC 2217 and raw TCP, and
// nobody listening at all. For each it prints, over a stretch of the wait:
//   - the longest stall of the window's event loop (how late a 5 ms timer
//     fires at worst; the window stays usable when this is small);
//   - the connections the server took, and how often the hint line said
//     "串口已重新连接", over the stretch and one as long after it;
//   - the CPU the program used in that second stretch.
//
//   remote_wait_bench [seconds per case]   (default 10)
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/quilvane_dlg.h"
#include "bench/process_figures.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"
#include "tests/testkit/dropping_listener.h"
#include "tests/testkit/fake_rfc2217_server.h"
#include "tests/testkit/ser2net_server.h"

using namespace platform;
using namespace res;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTickMs = 5;

struct WaitFigures {
  double longestStallMs = 0;
  int reconnectedHints = 0;
  double cpuSeconds = 0;
};

// Runs the event loop for `seconds` with a 5 ms timer that notes how late it
// fires, then as long again with only a 100 ms look at the hint line (so that
// the CPU figure is the wait's, not the 5 ms timer's), and counts the hint
// line turning to "串口已重新连接".
WaitFigures RunWait(CQuilvaneDlg& dlg, double seconds) {
  WaitFigures figures;
  std::string hint = qvtest::ToUtf8(dlg.m_editHint.GetWindowText());
  const auto lookAtHint = [&] {
    const std::string shown = qvtest::ToUtf8(dlg.m_editHint.GetWindowText());
    if (shown != hint && shown == "串口已重新连接") ++figures.reconnectedHints;
    hint = shown;
  };
  {
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    Clock::time_point last = Clock::now();
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      const double late = std::chrono::duration<double, std::milli>(now - last).count() - kTickMs;
      figures.longestStallMs = std::max(figures.longestStallMs, late);
      last = now;
      lookAtHint();
    });
    tick.start(kTickMs);
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
  }
  const double cpuBefore = qvbench::ProcessCpuSeconds();
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, lookAtHint);
  look.start(100);
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
  figures.cpuSeconds = qvbench::ProcessCpuSeconds() - cpuBefore;
  return figures;
}

// What listens where the server was, while the window waits.
enum class ComingBack { kSilent, kDropping, kNobody };

void MeasureCase(const char* name, const std::string& scheme, ComingBack back, double seconds) {
  const qvtest::ReservedLocalPort reserved;
  const int port = reserved.Port();
  const std::string url = scheme + "://127.0.0.1:" + std::to_string(port);
  auto good = std::make_unique<qvtest::FakeRfc2217Server>(qvtest::FakeServerBehaviour{}, port);
  qvtest::SetPortMap("COM1=" + url);
  auto dlg = std::make_unique<CQuilvaneDlg>();
  AfxSetMainWnd(dlg.get());
  dlg->Create();
  QTest::mouseClick(dlg->GetDlgItem(IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
  if (dlg->m_bPortOpen != 1) {
    std::printf("%s: the port did not open\n", name);
    std::exit(1);
  }
  good.reset();  // the server goes away
  if (!qvtest::WaitUntil(
          [&] { return qvtest::ToUtf8(dlg->m_editHint.GetWindowText()) == "串口已断开"; })) {
    std::printf("%s: the window did not see the server go\n", name);
    std::exit(1);
  }
  std::unique_ptr<qvtest::FakeRfc2217Server> silent;
  std::unique_ptr<qvtest::DroppingListener> dropping;
  if (back == ComingBack::kSilent) {
    silent = std::make_unique<qvtest::FakeRfc2217Server>(
        qvtest::FakeServerBehaviour{true, true, {}, {}}, port);
  } else if (back == ComingBack::kDropping) {
    dropping = std::make_unique<qvtest::DroppingListener>(port);
  }
  const WaitFigures figures = RunWait(*dlg, seconds);
  std::printf(
      "%-44s longest stall %8.1f ms (target < 50 ms), %4d connections, %3d× 串口已重新连接, "
      "CPU %.3f s in the next %.0f s = %.2f %% of a core (target < 1 %%)\n",
      name, figures.longestStallMs,
      silent     ? silent->Accepted()
      : dropping ? dropping->Accepted()
                 : 0,
      figures.reconnectedHints, figures.cpuSeconds, seconds, 100.0 * figures.cpuSeconds / seconds);
  std::fflush(stdout);
  dlg->DestroyWindow();
  AfxSetMainWnd(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 10.0;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;  // none expected: the wait never asks
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  std::printf("the window waiting for a remote port, on platform %s\n",
              qPrintable(QGuiApplication::platformName()));
  MeasureCase("rfc2217://, the server comes back silent", "rfc2217", ComingBack::kSilent, seconds);
  MeasureCase("rfc2217://, the server takes and closes", "rfc2217", ComingBack::kDropping, seconds);
  MeasureCase("tcp://, the server takes and closes", "tcp", ComingBack::kDropping, seconds);
  MeasureCase("rfc2217://, nobody listens", "rfc2217", ComingBack::kNobody, seconds);
  for (const CString& text : boxes.Texts()) {
    std::printf("message box: %s\n", qvtest::ToUtf8(text).c_str());
  }
  return boxes.Texts().empty() ? 0 : 1;
}
