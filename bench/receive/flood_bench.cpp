// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path as a user runs it: the real main window on the display
// Qt is given (run it on Xvfb with QT_QPA_PLATFORM=xcb, see flood_bench.sh),
// the port open on a pseudo-terminal, and a separate device process writing
// 60-byte lines + CR LF into the far side. Three runs:
//   1. a text flood (as fast as the kernel takes it),
//   2. a hex flood,
//   3. the fastest line rate of the port list (138240 bytes/s), paced.
// Prints bytes per second until the received counter shows the last byte,
// CPU seconds of this process per MiB, the CPU share of one core at the line
// rate (this process, and the X server when its pid is given), the largest
// delay from a line's write to its first paint, resident memory, and the
// counter against the bytes sent. With QV_FLOOD_LOG=1 every run writes the
// receive log (empty header template) and checks it against what the device
// sent from its first line feed on. A run of 0 bytes or seconds is left out.
//
// Usage: flood_bench [text-bytes] [hex-bytes] [paced-seconds] [x-server-pid]
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/quilvane_dlg.h"
#include "bench/process_figures.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/serial/ports/com_ports.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"

namespace {

constexpr double kLineRate = 138240.0;  // bytes/s at 1382400 baud
constexpr size_t kLineBytes = 62;       // 60 bytes of text, CR LF
constexpr double kMiB = 1024.0 * 1024.0;

std::int64_t MonotonicMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// User + system time of another process, from /proc; -1 when unknown.
double OtherProcessCpuSeconds(int pid, bool ownThread = false) {
  if (pid <= 0) return -1;
  std::ifstream stat((ownThread ? "/proc/self/task/" : "/proc/") + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Fields after the name: state is field 3; utime and stime are 14 and 15.
  const char* p = text.c_str() + close + 2;
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(p, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) !=
      2) {
    return -1;
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU seconds of each thread of this process, by thread name.
std::vector<std::pair<std::string, double>> ThreadCpuSeconds() {
  std::vector<std::pair<std::string, double>> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    const double seconds = OtherProcessCpuSeconds(std::stoi(task.path().filename()), true);
    if (seconds >= 0) threads.emplace_back(name, seconds);
  }
  return threads;
}

// One line: "t=<16-digit write time in µs> ", ASCII, two GBK characters,
// padding to 60 bytes, CR LF. The device fills in the time as it writes.
void StampLine(char* line, std::int64_t micros) {
  line[0] = 't';
  line[1] = '=';
  for (int i = 17; i >= 2; --i) {
    line[i] = static_cast<char>('0' + micros % 10);
    micros /= 10;
  }
}

// QV_FLOOD_CODEPAGE=65001: the two characters in UTF-8, as the area then decodes them.
bool Utf8Lines() {
  const char* page = std::getenv("QV_FLOOD_CODEPAGE");
  return page != nullptr && std::string(page) == "65001";
}

std::string LineTemplate() {
  std::string line =
      Utf8Lines() ? "t=0000000000000000 temp=23.5 humi=41 \xE4\xBD\xA0\xE5\xA5\xBD abcdefghij"
                  : "t=0000000000000000 temp=23.5 humi=41 \xC4\xE3\xBA\xC3 abcdefghij";
  line.resize(kLineBytes - 2, 'z');
  return line + "\r\n";
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
  return true;
}

// FNV-1a over bytes, continued from `hash`.
std::uint64_t Fnv1a(const char* data, size_t size, std::uint64_t hash = 14695981039346656037ull) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The device: a child process that writes `bytes` into `fd`, as fast as the
// pty takes them or paced at `rate` bytes/s (0: unpaced), each line stamped
// with the time it is written. Starts when the parent writes to `go`; at
// the end it writes to `sentHash` the hash of what it sent from its first
// line feed on, which is what a log with an empty header holds.
pid_t StartDevice(int fd, size_t bytes, double rate, int go, int sentHash) {
  const std::string pattern = LineTemplate();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_NAME, "device");  // apart from the program in a profile
  char start = 0;
  if (read(go, &start, 1) != 1) _exit(2);
  std::string chunk;
  const std::int64_t begin = MonotonicMicros();
  size_t sent = 0;
  std::uint64_t hash = Fnv1a(nullptr, 0);
  // Unpaced: 64 lines per write; paced: a line whenever it is due.
  const size_t linesPerWrite = rate > 0 ? 1 : 64;
  chunk.resize(pattern.size() * linesPerWrite);
  while (sent < bytes) {
    if (rate > 0) {
      const std::int64_t due =
          begin + static_cast<std::int64_t>(static_cast<double>(sent) / rate * 1e6);
      const std::int64_t now = MonotonicMicros();
      if (due > now) {
        const timespec wait{0, static_cast<long>((due - now) * 1000)};
        nanosleep(&wait, nullptr);
      }
    }
    const std::int64_t now = MonotonicMicros();
    for (size_t i = 0; i < linesPerWrite; ++i) {
      std::memcpy(&chunk[i * pattern.size()], pattern.data(), pattern.size());
      StampLine(&chunk[i * pattern.size()], now);
    }
    const size_t n = std::min(chunk.size(), bytes - sent);
    if (!WriteAll(fd, chunk.data(), n)) _exit(3);
    // The first line feed ends the first line, which is whole in the chunk.
    const size_t from = sent == 0 ? pattern.size() - 1 : 0;
    hash = Fnv1a(chunk.data() + from, n - std::min(n, from), hash);
    sent += n;
  }
  if (write(sentHash, &hash, sizeof hash) != sizeof hash) _exit(4);
  _exit(0);
}

// Watches the receive area's paints: for each paint, the oldest line that
// appears for the first time; its write time gives the delay to the screen.
class PaintDelayProbe : public QObject {
 public:
  explicit PaintDelayProbe(platform::detail::MultiLineEdit* area) : m_area(area) {
    area->viewport()->installEventFilter(this);
  }
  ~PaintDelayProbe() override { m_area->viewport()->removeEventFilter(this); }
  // The delay below which `share` of the paints stayed (1: the largest).
  std::int64_t DelayMicros(double share) const {
    if (m_delays.empty()) return 0;
    std::vector<std::int64_t> sorted = m_delays;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<size_t>(share * static_cast<double>(sorted.size() - 1))];
  }
  int Paints() const { return m_paints; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++m_paints;
    const std::int64_t now = MonotonicMicros();
    // Lines carry their write time; the newest stamp already seen is the
    // boundary, and the first stamp above it is the oldest new line.
    std::int64_t oldestNew = 0;
    std::int64_t newest = m_lastSeen;
    const auto lines = m_area->ShownLines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      const QString& text = line->text;
      if (text.size() < 18 || !text.startsWith(QLatin1String("t="))) continue;
      const std::int64_t stamp = text.mid(2, 16).toLongLong();
      if (stamp <= m_lastSeen) break;
      oldestNew = stamp;
      newest = std::max(newest, stamp);
    }
    if (oldestNew > 0) m_delays.push_back(now - oldestNew);
    m_lastSeen = newest;
    return false;
  }

 private:
  platform::detail::MultiLineEdit* m_area;
  std::int64_t m_lastSeen = MonotonicMicros();  // lines of earlier runs are old
  std::vector<std::int64_t> m_delays;
  int m_paints = 0;
};

struct RunFigures {
  double seconds = 0;
  double cpuSeconds = 0;
  double xCpuSeconds = -1;
  std::int64_t maxDelayMicros = 0;
  std::int64_t p99DelayMicros = 0;
  std::int64_t medianDelayMicros = 0;
  int paints = 0;
  long long counter = 0;
  std::string threads;  // CPU seconds per thread during the run
  std::string log;      // how the log compared, when one was written
};

std::uint64_t FileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Fnv1a(all.data(), all.size());
}

void Click(CQuilvaneDlg& dlg, int id) {
  qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id)->GetWidget())->click();
}

std::string ThreadCpuDelta(const std::vector<std::pair<std::string, double>>& before,
                           const std::vector<std::pair<std::string, double>>& after) {
  std::map<std::string, double> delta;
  for (const auto& [name, seconds] : after) delta[name] += seconds;
  for (const auto& [name, seconds] : before) delta[name] -= seconds;
  std::string text;
  for (const auto& [name, seconds] : delta) {
    if (seconds >= 0.005) text += " " + name + " " + std::to_string(seconds).substr(0, 5) + " s;";
  }
  return text;
}

// `logPath`: where the run's receive log goes; empty for none.
RunFigures Run(CQuilvaneDlg& dlg, int master, bool hex, size_t bytes, double rate, int xPid,
               const std::string& logPath) {
  auto widget = [&](int id) { return dlg.GetDlgItem(id)->GetWidget(); };
  qobject_cast<QCheckBox*>(widget(res::IDC_CHECK_HEXDISP))->setChecked(hex);
  auto* open = qobject_cast<QAbstractButton*>(widget(res::IDC_BTN_OPEN));
  open->click();  // a fresh open: the counter starts at 0
  if (dlg.m_bPortOpen != 1) {
    std::fprintf(stderr, "the port did not open\n");
    std::exit(1);
  }
  if (!logPath.empty()) {
    dlg.m_strLogFileName = QString::fromStdString(logPath).toStdU16String();
    Click(dlg, res::IDC_CHECK_LOG);
    if (dlg.m_bLogging != 1) {
      std::fprintf(stderr, "logging did not start on %s\n", logPath.c_str());
      std::exit(1);
    }
  }
  auto* counter = qobject_cast<QLineEdit*>(widget(res::IDC_EDIT_RXCOUNT));
  auto* area = qobject_cast<platform::detail::MultiLineEdit*>(widget(res::IDC_EDIT_RECV));
  PaintDelayProbe probe(area);
  const QString last = QString::number(bytes);

  int go[2];
  int sentHash[2];
  if (pipe(go) != 0 || pipe(sentHash) != 0) std::exit(1);
  const pid_t device = StartDevice(master, bytes, rate, go[0], sentHash[1]);
  RunFigures f;
  const auto threads0 = ThreadCpuSeconds();
  const double cpu0 = qvbench::ProcessCpuSeconds();
  const double x0 = OtherProcessCpuSeconds(xPid);
  const std::int64_t t0 = MonotonicMicros();
  if (write(go[1], "g", 1) != 1) std::exit(1);
  const int timeoutMs = static_cast<int>(static_cast<double>(bytes) / 100000.0 * 1000) + 60000;
  // The window's own event loop, as the program runs it, until the counter
  // shows the last byte.
  QEventLoop loop;
  QObject::connect(counter, &QLineEdit::textChanged, &loop, [&] {
    if (counter->text() == last) loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // A picture of the screen while the flood runs, when asked for.
  const char* picture = std::getenv("QV_FLOOD_SCREENSHOT");
  if (picture != nullptr && !hex && rate == 0) {
    QTimer::singleShot(400, &loop, [&dlg, picture] {
      QWidget* window = dlg.GetWidget();
      window->screen()->grabWindow(window->winId()).save(QString::fromLocal8Bit(picture));
    });
  }
  loop.exec();
  f.seconds = static_cast<double>(MonotonicMicros() - t0) / 1e6;
  f.cpuSeconds = qvbench::ProcessCpuSeconds() - cpu0;
  f.threads = ThreadCpuDelta(threads0, ThreadCpuSeconds());
  if (xPid > 0) f.xCpuSeconds = OtherProcessCpuSeconds(xPid) - x0;
  // Let the last frame reach the screen before the delay is read.
  QTimer::singleShot(100, &loop, &QEventLoop::quit);
  loop.exec();
  f.maxDelayMicros = probe.DelayMicros(1);
  f.p99DelayMicros = probe.DelayMicros(0.99);
  f.medianDelayMicros = probe.DelayMicros(0.5);
  f.paints = probe.Paints();
  f.counter = dlg.m_nRxCount;
  int status = 0;
  // A run that ran out of time leaves the device blocked in a write that
  // nobody reads any more (the window's loop has stopped): it goes first.
  if (counter->text() != last) {
    std::fprintf(stderr, "the run timed out after %.1f s: counter %s of %s\n", f.seconds,
                 qPrintable(counter->text()), qPrintable(last));
    kill(device, SIGKILL);
  }
  waitpid(device, &status, 0);
  std::uint64_t sent = 0;
  close(sentHash[1]);  // a killed device wrote nothing: the read sees the end
  if (read(sentHash[0], &sent, sizeof sent) != sizeof sent) sent = 0;
  for (const int fd : {go[0], go[1], sentHash[0]}) close(fd);
  if (!logPath.empty()) {
    Click(dlg, res::IDC_CHECK_LOG);  // stops logging: the last sync
    const bool same = sent != 0 && FileHash(logPath) == sent;
    f.log = std::string(", log ") +
            (same ? "identical to what was sent" : "DIFFERS from what was sent") + " (" +
            std::to_string(dlg.m_logWriter.SyncCount()) + " syncs)";
    std::filesystem::remove(logPath);
  }
  open->click();  // close
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t textBytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 16u << 20;
  const size_t hexBytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 4u << 20;
  const double pacedSeconds = argc > 3 ? std::strtod(argv[3], nullptr) : 60;
  const int xPid = argc > 4 ? std::atoi(argv[4]) : 0;
  signal(SIGPIPE, SIG_IGN);

  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  // The receive area's options, as the settings file gives them at start-up:
  // QV_FLOOD_HISTORY (lines kept) and QV_FLOOD_CODEPAGE (936, 65001, 54936).
  const char* history = std::getenv("QV_FLOOD_HISTORY");
  const char* codePage = std::getenv("QV_FLOOD_CODEPAGE");
  if (history != nullptr || codePage != nullptr) {
    std::ofstream(qvtest::SettingsFolder() + "/Quilvan.ini")
        << "[RECEIVE_VIEW]\nHISTORY_LINES=" << (history ? history : "200")
        << "\nCODE_PAGE=" << (codePage ? codePage : "936") << "\n";
  }
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  dlg.Create();
  dlg.ShowWindow(platform::SW_SHOW);
  qvtest::WaitUntil([] { return false; }, 500);  // shown and painted
  const double rssStart = qvbench::ResidentMiB();
  const bool logging =
      std::getenv("QV_FLOOD_LOG") != nullptr && std::string(std::getenv("QV_FLOOD_LOG")) == "1";
  const std::string logPath = logging ? std::filesystem::temp_directory_path().string() +
                                            "/qv-flood-bench-" + std::to_string(getpid()) + ".log"
                                      : std::string();

  std::printf("receive path on the display \"%s\" (QT_QPA_PLATFORM=%s), 60-byte lines + CR LF\n",
              std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "",
              std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "");
  std::printf("resident memory after start-up: %.1f MiB\n", rssStart);
  std::printf("lines kept: %s, code page: %s\n", history ? history : "200 (emptied at 201)",
              codePage ? codePage : "936");
  std::printf("receive log: %s; Qt accessibility %s\n",
              logging ? "on, empty header template" : "off",
              QAccessible::isActive() ? "active" : "not active");
  const struct {
    const char* name;
    bool hex;
    size_t bytes;
  } floods[] = {{"text flood", false, textBytes}, {"hex flood", true, hexBytes}};
  bool exact = true;
  for (const auto& run : floods) {
    if (run.bytes == 0) continue;
    const RunFigures f = Run(dlg, device.Master(), run.hex, run.bytes, 0, xPid, logPath);
    const double mib = static_cast<double>(run.bytes) / kMiB;
    std::printf(
        "%-10s %9zu bytes: %6.2f MB/s (%5.1f x line rate), %.3f CPU s/MiB, "
        "counter %lld (%s), %d paints, rss %.1f MiB%s\n",
        run.name, run.bytes, static_cast<double>(run.bytes) / f.seconds / 1e6,
        static_cast<double>(run.bytes) / f.seconds / kLineRate, f.cpuSeconds / mib, f.counter,
        f.counter == static_cast<long long>(run.bytes) ? "exact" : "WRONG", f.paints,
        qvbench::ResidentMiB(), f.log.c_str());
    exact = exact && f.log.find("DIFFERS") == std::string::npos;
    exact = exact && f.counter == static_cast<long long>(run.bytes);
  }
  const size_t pacedBytes = static_cast<size_t>(pacedSeconds * kLineRate) / kLineBytes * kLineBytes;
  if (pacedBytes > 0) {
    const RunFigures f = Run(dlg, device.Master(), false, pacedBytes, kLineRate, xPid, logPath);
    std::printf("line rate  %9zu bytes in %.1f s: program %.2f %% of one core", pacedBytes,
                f.seconds, 100.0 * f.cpuSeconds / f.seconds);
    if (f.xCpuSeconds >= 0) std::printf(", X server %.2f %%", 100.0 * f.xCpuSeconds / f.seconds);
    std::printf(
        ", write-to-screen max %.1f ms (99 %% of paints within %.1f ms), %.0f paints/s, "
        "counter %lld (%s)%s\n",
        static_cast<double>(f.maxDelayMicros) / 1000.0,
        static_cast<double>(f.p99DelayMicros) / 1000.0, f.paints / f.seconds, f.counter,
        f.counter == static_cast<long long>(pacedBytes) ? "exact" : "WRONG", f.log.c_str());
    std::printf("  CPU by thread at the line rate:%s\n", f.threads.c_str());
    exact = exact && f.counter == static_cast<long long>(pacedBytes);
    exact = exact && f.log.find("DIFFERS") == std::string::npos;
    // Single lines on an otherwise idle port, one every 200 ms.
    constexpr size_t kIdleLines = 25;
    const RunFigures idle =
        Run(dlg, device.Master(), false, kIdleLines * kLineBytes, kLineBytes * 5.0, xPid, logPath);
    std::printf("idle port  %zu lines 200 ms apart: write-to-screen max %.1f ms, median %.1f ms\n",
                kIdleLines, static_cast<double>(idle.maxDelayMicros) / 1000.0,
                static_cast<double>(idle.medianDelayMicros) / 1000.0);
    exact = exact && idle.counter == static_cast<long long>(kIdleLines * kLineBytes);
  }
  std::printf("resident memory: %.1f MiB after start-up, %.1f MiB at the end\n", rssStart,
              qvbench::ResidentMiB());
  dlg.DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
  return exact ? 0 : 1;
}
