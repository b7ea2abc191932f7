// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path with the receive log on, headless: a pseudo-terminal as
// the device, the serial engine, the main window's receive display (text)
// and its log, written to a real file. Checks that the log holds exactly
// what the device sent from its first line feed on, with a header after
// every line feed, and prints the bytes per second the path sustains with
// no log and with the log, the syncs, and the window thread's longest stall.
// Then it runs itself again on a disk whose syncs take 50 ms (an LD_PRELOAD
// that delays fsync and fdatasync).
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/quilvane_dlg.h"
#include "platform/serial/ports/com_ports.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"

namespace {

constexpr double kFastestLineBytesPerSecond = 138240.0;
constexpr char16_t kHeaderTemplate[] = u"[%C]";  // ExpectedLog writes the same

// A part line first (not logged), then lines of 60 bytes: ASCII, two GBK
// characters, bytes 0x00, 0x80 and 0xFF, CR LF.
std::string MakeStream(size_t bytes) {
  const std::string line = std::string("temp=23.5 humi=41 \xC4\xE3\xBA\xC3 ") +
                           std::string("\x00\x80\xFF", 3) + " 0123456789 abcdefghijklmnopqrst\r\n";
  std::string stream = "tail of a line before logging";
  while (stream.size() < bytes) stream += line;
  stream.resize(bytes);
  return stream;
}

// What the log must hold: the stream from its first line feed, with the
// header after every line feed.
std::string ExpectedLog(const std::string& stream) {
  std::string log;
  int lineSeq = 0;
  for (size_t i = stream.find('\n'); i < stream.size(); ++i) {
    log += stream[i];
    if (stream[i] != '\n') continue;
    char header[16];
    lineSeq = (lineSeq + 1) % 100000000;
    std::snprintf(header, sizeof header, "[%08d]", lineSeq);
    log += header;
  }
  return log;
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct Run {
  double bytesPerSecond;
  long long syncs;
  bool identical;
  double longestStallMs;  // the window thread's longest time away from its event loop
};

// Ticks every millisecond on the window thread and keeps the longest gap
// between two ticks: how long the thread was busy elsewhere at a stretch.
class StallProbe {
 public:
  StallProbe() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      const auto now = std::chrono::steady_clock::now();
      m_longest = std::max(m_longest, now - m_last);
      m_last = now;
    });
    m_last = std::chrono::steady_clock::now();
    m_timer.start();
  }
  double LongestMs() const { return std::chrono::duration<double, std::milli>(m_longest).count(); }

 private:
  QTimer m_timer;
  std::chrono::steady_clock::time_point m_last;
  std::chrono::steady_clock::duration m_longest{};
};

void Click(CQuilvaneDlg& dlg, int id) {
  qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id)->GetWidget())->click();
}

// Sends the stream through the device with the log on `path` (or off) and
// runs the window until it has counted every byte.
Run MeasureOnce(const std::string& stream, const std::optional<std::string>& path,
                const std::string& dir) {
  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  dlg.Create();
  dlg.m_strIniPath = dir + "/bench.ini";
  Click(dlg, res::IDC_BTN_OPEN);
  if (dlg.m_bPortOpen != 1) {
    std::fprintf(stderr, "the port did not open\n");
    std::exit(1);
  }
  if (path) {
    platform::SetFileDialogHook([&](const platform::CFileDialog&) {
      return std::optional<platform::CString>(QString::fromStdString(*path).toStdU16String());
    });
    platform::SetModalDialogHook([](platform::CDialog& settings) {
      qobject_cast<QAbstractButton*>(
          settings.GetDlgItem(res::log_dlg::IDC_BTN_LOGBROWSE)->GetWidget())
          ->click();
      settings.SetDlgItemText(res::log_dlg::IDC_EDIT_LOGHEAD, kHeaderTemplate);
      qobject_cast<QAbstractButton*>(settings.GetDlgItem(res::log_dlg::IDOK)->GetWidget())->click();
    });
    Click(dlg, res::IDC_BTN_LOGSET);
    platform::SetModalDialogHook(nullptr);
    platform::SetFileDialogHook(nullptr);
    Click(dlg, res::IDC_CHECK_LOG);
    if (dlg.m_bLogging != 1) {
      std::fprintf(stderr, "logging did not start on %s\n", path->c_str());
      std::exit(1);
    }
  }

  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (static_cast<size_t>(dlg.m_nRxCount) >= stream.size()) loop.quit();
  });
  check.start(5);
  const auto start = std::chrono::steady_clock::now();
  std::thread writer([&] { WriteAll(device.Master(), stream); });
  double longestStallMs = 0;
  {
    StallProbe stalls;
    loop.exec();
    longestStallMs = stalls.LongestMs();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writer.join();

  Run run{static_cast<double>(stream.size()) / seconds, dlg.m_logWriter.SyncCount(), true,
          longestStallMs};
  if (path) {
    Click(dlg, res::IDC_CHECK_LOG);  // stops logging: the last sync
    run.syncs = dlg.m_logWriter.SyncCount();
    run.identical = ReadFile(*path) == ExpectedLog(stream);
  }
  Click(dlg, res::IDC_BTN_OPEN);
  dlg.DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
  return run;
}

// Runs this benchmark again with every sync delayed; its exit status.
int RunOnSlowDisk(char** argv) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string("LD_PRELOAD=") + QV_SLOW_SYNC_PRELOAD);
  env.emplace_back("QV_SLOW_DISK_RUN=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::fflush(stdout);
  pid_t child = 0;
  if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return 1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const bool slowDisk = std::getenv("QV_SLOW_DISK_RUN") != nullptr;
  const size_t bytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 16u << 20;
  std::string dir = std::string(argc > 2 ? argv[2] : "/tmp") + "/qv-log-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;  // the port list may have nothing to show
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  const std::string stream = MakeStream(bytes);
  if (slowDisk) {
    std::printf("again on a disk whose syncs take 50 ms (LD_PRELOAD delays fsync, fdatasync)\n");
  } else {
    std::printf("receive path with the log, pty -> engine -> text display + log file in %s\n",
                dir.c_str());
    std::printf("%zu bytes per run in lines of 60 bytes\n", bytes);
  }

  bool allIdentical = true;
  for (const bool log : {false, true}) {
    const std::optional<std::string> path =
        log ? std::optional<std::string>(dir + "/receive.log") : std::nullopt;
    const Run run = MeasureOnce(stream, path, dir);
    std::printf(
        "  %-8s %12.0f bytes/s (%6.1f x 138240 bytes/s), window thread's longest stall "
        "%.1f ms",
        log ? "log" : "no log", run.bytesPerSecond, run.bytesPerSecond / kFastestLineBytesPerSecond,
        run.longestStallMs);
    if (log) {
      std::printf(", %lld syncs, log %s", run.syncs,
                  run.identical ? "identical to what was sent" : "DIFFERS from what was sent");
    }
    std::printf("\n");
    allIdentical = allIdentical && run.identical;
  }
  std::filesystem::remove_all(dir);
  if (!boxes.Texts().empty()) {
    std::fprintf(stderr, "message box: %s\n", qvtest::ToUtf8(boxes.Texts().front()).c_str());
  }
  if (!allIdentical) return 1;
  return slowDisk ? 0 : RunOnSlowDisk(argv);
}
