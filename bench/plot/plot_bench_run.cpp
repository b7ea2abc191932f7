// SPDX-License-Identifier: GPL-3.0-or-later
// The run shared by the plot's benchmarks (bench/plot/plot_bench_run.h).
#include "bench/plot/plot_bench_run.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/quilvane_dlg.h"
#include "bench/plot/plot_bench_run.h"
#include "bench/process_figures.h"
#include "plot/plot_window.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"

namespace {

constexpr int kLinesPerSecond = 1000;
constexpr int kSeries = 8;

// Read on both sides of the fork. The monotonic clock does not jump when the time of day is set,
// so neither the pacing nor the measured spans are upset by that.
double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The device: a child process writing paced lines into `fd` until killed.
pid_t StartDevice(int fd) {
  // Only the parent returns from here, with the child's pid. The child stays in the endless loop
  // below until a write fails or it is killed.
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_NAME, "device");
  const double begin = MonotonicSeconds();
  for (long line = 0;; ++line) {
    // Due times count from the common start and not from the line before, so oversleeping does not
    // add up: a line that is late goes out at once and the stream catches up.
    const double due = begin + static_cast<double>(line) / kLinesPerSecond;
    const double now = MonotonicSeconds();
    if (due > now) {
      const auto wait = static_cast<long>((due - now) * 1e9);
      // Split in two because nanosleep wants the nanoseconds below one second.
      const timespec pause{wait / 1000000000L, wait % 1000000000L};
      nanosleep(&pause, nullptr);
    }
    // Roomy enough: a field such as "a:-100.000 " takes 11 characters, so eight of them with CR LF
    // stay under 100.
    char text[256];
    int length = 0;
    for (int s = 0; s < kSeries; ++s) {
      // The divisor and the phase differ per series, so the curves do not coincide: a divides by
      // 50 and repeats about every 314 lines, h divides by 141.
      const double value = 100 * std::sin(static_cast<double>(line) / (50.0 + 13 * s) + s);
      length += std::snprintf(text + length, sizeof text - length, "%c:%.3f%s", 'a' + s, value,
                              s + 1 < kSeries ? " " : "\r\n");
    }
    // A write may take only part of the line; the rest follows, so lines are never cut. _exit
    // leaves without flushing the stdio buffers copied from the parent.
    for (int written = 0; written < length;) {
      const ssize_t n = write(fd, text + written, length - written);
      if (n <= 0) _exit(1);
      written += static_cast<int>(n);
    }
  }
}

// Runs the event loop for `seconds`; the CPU share of one core meanwhile.
double CpuShare(double seconds) {
  // Covers all threads of this process, so the share can exceed 1; the device is a process of its
  // own and is not counted.
  const double cpu = qvbench::ProcessCpuSeconds();
  const double start = MonotonicSeconds();
  qvtest::WaitUntil([] { return false; }, static_cast<int>(seconds * 1000));
  // Divides by the time that really passed, since the wait may overrun what was asked.
  return (qvbench::ProcessCpuSeconds() - cpu) / (MonotonicSeconds() - start);
}

}  // namespace

namespace qvbench {

// Measures three spans under one unbroken stream: plot closed, open, closed again. Returns 1 when
// the port or the plot window does not open, otherwise 0.
int RunPlotBench(int argc, char** argv, const char* surfaceName, const InstallSurface& install) {
  const double closedSeconds = argc > 1 ? std::strtod(argv[1], nullptr) : 60;
  const double openSeconds = argc > 2 ? std::strtod(argv[2], nullptr) : 600;
  const long windowLength = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 1000;
  // Set before the fork, so the device inherits it.
  signal(SIGPIPE, SIG_IGN);

  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  dlg.Create();
  dlg.ShowWindow(platform::SW_SHOW);
  qvtest::WaitUntil([] { return false; }, 500);
  qobject_cast<QAbstractButton*>(dlg.GetDlgItem(res::IDC_BTN_OPEN)->GetWidget())->click();
  if (dlg.m_bPortOpen != 1) {
    std::fprintf(stderr, "plot_bench: the port did not open\n");
    return 1;
  }
  std::printf(
      "plot drawn by %s on the display \"%s\" (QT_QPA_PLATFORM=%s): %d lines/s of %d labelled "
      "series, window %ld points\n",
      surfaceName, std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "",
      std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "", kLinesPerSecond,
      kSeries, windowLength);
  // Started only once the port is open, so the early return above has no child to end.
  const pid_t writer = StartDevice(device.Master());

  qvtest::WaitUntil([] { return false; }, 2000);  // the stream settles
  const double closedShare = CpuShare(closedSeconds);
  std::printf("plot closed: CPU %.1f %% of a core over %.0f s, rss %.1f MiB\n", closedShare * 100,
              closedSeconds, qvbench::ResidentMiB());

  // Opened from the receive area's context menu, as a user opens it.
  auto* area = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(res::IDC_EDIT_RECV)->GetWidget());
  const QPoint at = area->viewport()->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->viewport()->mapToGlobal(at));
  QApplication::sendEvent(area->viewport(), &event);
  // The plot entry is taken to be the menu's last action. Without a popup nothing is triggered,
  // and the check of m_plot below ends the run.
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    menu->actions().back()->trigger();
    menu->close();
  }
  if (dlg.m_plot.isNull()) {
    std::fprintf(stderr, "plot_bench: the plot window did not open\n");
    kill(writer, SIGKILL);
    return 1;
  }
  plot::PlotWindow& plotWindow = *dlg.m_plot;
  // Read, changed and set back, so the other options keep their values.
  plot::PlotOptions options = plotWindow.Options();
  options.windowLength = static_cast<std::size_t>(windowLength);
  plotWindow.SetOptions(options);
  // The callers' counters hold a plain pointer to the drawing surface, so frameCount is called
  // only while the plot window is open.
  const std::function<std::int64_t()> frameCount = install(plotWindow);
  qvtest::WaitUntil([] { return false; }, 2000);

  const double cpu = qvbench::ProcessCpuSeconds();
  const double start = MonotonicSeconds();
  // Frames drawn while the window settled are subtracted later through this starting count.
  const std::int64_t frames = frameCount();
  double rssLow = qvbench::ResidentMiB();
  double rssHigh = rssLow;
  for (double done = 0; done < openSeconds;) {
    // The last step is cut to what remains: 150 s runs as 60, 60 and 30.
    const double step = std::min(60.0, openSeconds - done);
    qvtest::WaitUntil([] { return false; }, static_cast<int>(step * 1000));
    done += step;
    const double rss = qvbench::ResidentMiB();
    rssLow = std::min(rssLow, rss);
    rssHigh = std::max(rssHigh, rss);
    std::printf("  open %4.0f s: rss %.1f MiB, %zu points kept in series a\n", done, rss,
                plotWindow.Store().All().empty() ? 0 : plotWindow.Store().All()[0].points.Size());
    std::fflush(stdout);
  }
  const double elapsed = MonotonicSeconds() - start;
  const double openShare = (qvbench::ProcessCpuSeconds() - cpu) / elapsed;
  const double fps = static_cast<double>(frameCount() - frames) / elapsed;
  std::printf(
      "plot open:   CPU %.1f %% of a core over %.0f s (%.2f x closed), %.1f frames/s, "
      "rss %.1f..%.1f MiB\n",
      openShare * 100, elapsed, openShare / closedShare, fps, rssLow, rssHigh);
  // To see that the surfaces compared drew the same picture.
  if (const char* picture = std::getenv("QV_PLOT_BENCH_PICTURE")) plotWindow.grab().save(picture);

  // The closed figure moves by a point of a core between runs on a shared
  // machine; measured again after, the ratio is to the mean of both.
  plotWindow.close();
  // Keeps the work of closing the window out of the second closed figure.
  qvtest::WaitUntil([] { return false; }, 2000);
  const double closedAgain = CpuShare(closedSeconds);
  // With 10 % and 12 % closed and 22 % open, this prints 2.00 x.
  std::printf("plot closed again: CPU %.1f %% of a core over %.0f s; open / mean closed %.2f x\n",
              closedAgain * 100, closedSeconds, openShare / ((closedShare + closedAgain) / 2));
  // The device's loop has no end of its own, so it is killed, then waited for so that no zombie
  // stays behind.
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  dlg.DestroyWindow();
  return 0;
}

}  // namespace qvbench
