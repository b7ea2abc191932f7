// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on a port served by ser2net on 127.0.0.1 (a pty behind it),
// over RFC 2217 and raw TCP, against the same engine on a local pty: time to
// open, throughput both ways with every byte checked, and CPU while the port
// is open and idle. Usage: remote_bridge_bench [MiB per stream] [idle seconds]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_figures.h"
#include "bench/serial/bench_window.h"
#include "tests/testkit/pty_pair.h"
#include "tests/testkit/ser2net_server.h"
#include "tests/testkit/window_thread.h"

namespace {

// Runs one engine against three setups in turn: a local pty as the baseline, then the same pty
// behind ser2net over RFC 2217 and over raw TCP. For each, main maps COM1 to the setup's path,
// times repeated openings, streams the pattern both ways, then leaves the port open and idle.
// Engine calls go through RunSync onto the window's thread, whose handler empties the receive ring
// and checks it. Each stage opens the port itself and closes it again, so the next one can start
// with WaitUntilServerIdle.
constexpr int kOpenRounds = 20;

// 131 is odd, so each run of 256 bytes holds every value once, and i / 256 shifts the next run by
// one: bytes 0, 1 and 256 are 5, 136 and 6. A lost or doubled run therefore shows as wrong bytes.
// The pattern repeats after 65536 bytes.
uint8_t PatternByte(uint64_t i) {
  return static_cast<uint8_t>((i * 131 + i / 256 + 5) & 0xFF);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// CPU seconds of another process (user and system) from /proc.
double ProcessCpuOf(pid_t pid) {
  // Fields 14 and 15 of this file are the user and system time in clock ticks. Splitting at blanks
  // finds them only while field 2, the process name, has no space in it, as with ser2net. At 100
  // ticks a second, 250 ticks give 2.5 s. A process that is gone gives 0.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 15 && in >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The engine's owner: drains the receive ring and checks each byte against
// the pattern as it comes.
class CheckingWindow {
 public:
  explicit CheckingWindow(CMySerialPort& engine) : m_engine(engine) {
    m_thread.SetHandler([this](unsigned msg, platform::WPARAM, platform::LPARAM) {
      if (msg != WM_COMM_RXDATA) return platform::LRESULT{0};
      std::lock_guard<std::mutex> lock(m_engine.m_rxMutex);
      uint8_t b;
      uint64_t at = m_bytes.load();
      // Empties the ring on each message, under the mutex that guards it, so a message that finds
      // nothing left does no harm to the position.
      while (m_engine.m_rxRing.Pop(b)) {
        if (b != PatternByte(at)) ++m_wrong;
        ++at;
      }
      // Stored after the whole batch is checked: whoever sees Bytes() reach the total also sees
      // the wrong bytes among them in Wrong().
      m_bytes = at;
      return platform::LRESULT{0};
    });
  }
  qvtest::WindowThread& Thread() { return m_thread; }
  uint64_t Bytes() const { return m_bytes.load(); }
  uint64_t Wrong() const { return m_wrong.load(); }
  // m_bytes is also the position in the pattern, so this must run before a new stream and while no
  // data can arrive; MeasureStreams calls it before it opens the port.
  void Reset() {
    m_bytes = 0;
    m_wrong = 0;
  }

 private:
  CMySerialPort& m_engine;
  std::atomic<uint64_t> m_bytes{0};
  std::atomic<uint64_t> m_wrong{0};
  // Last, so that it is built after the counters its handler writes and destroyed before them.
  qvtest::WindowThread m_thread;
};

struct Setup {
  const char* name;
  std::string path;  // what COM1 maps to
};

// ser2net closes its device a moment after its client goes: an opening
// before that finds the port busy.
void WaitUntilServerIdle(qvtest::Ser2NetServer* server) {
  // A null server stands for the local pty, where there is nothing to wait for.
  if (server != nullptr) qvtest::WaitUntil([&] { return !server->HoldsDevice(); });
}

void MeasureOpen(const Setup& s, CMySerialPort& engine, CheckingWindow& window,
                 qvtest::Ser2NetServer* server) {
  std::vector<double> ms;
  for (int i = 0; i < kOpenRounds; ++i) {
    WaitUntilServerIdle(server);
    // Only OpenPort is timed. The wait for the server comes before the clock starts and ClosePort
    // after it has stopped.
    const auto start = std::chrono::steady_clock::now();
    int opened = 0;
    window.Thread().RunSync(
        [&] { opened = engine.OpenPort(&window.Thread(), 1, 115200, 'N', 8, 0); });
    ms.push_back(qvbench::SecondsSince(start) * 1000.0);
    window.Thread().RunSync([&] { engine.ClosePort(); });
    if (!opened) {
      std::printf("%-8s cannot open %s\n", s.name, s.path.c_str());
      return;
    }
  }
  std::sort(ms.begin(), ms.end());
  // With 20 sorted rounds the median is ms[10], the upper of the two middle values.
  std::printf("%-8s open: median %.2f ms, max %.2f ms over %d openings\n", s.name,
              ms[ms.size() / 2], ms.back(), kOpenRounds);
}

void PrintRate(const char* setup, const char* way, uint64_t bytes, double seconds, double cpu,
               uint64_t wrong) {
  std::printf(
      "%-8s %-7s %8.1f MiB/s (%llu bytes in %.3f s, CPU of this process %.3f s, %llu wrong)\n",
      setup, way, static_cast<double>(bytes) / seconds / (1024.0 * 1024.0),
      static_cast<unsigned long long>(bytes), seconds, cpu, static_cast<unsigned long long>(wrong));
}

void MeasureStreams(const Setup& s, qvtest::PtyPair& pty, CMySerialPort& engine,
                    CheckingWindow& window, uint64_t total, qvtest::Ser2NetServer* server) {
  WaitUntilServerIdle(server);
  window.Reset();
  window.Thread().RunSync([&] {
    engine.OpenPort(&window.Thread(), 1, 115200, 'N', 8, 0);
    engine.StartThreads();
  });
  // ser2net opens its device on its own time after the client connects. Waiting here keeps that
  // delay out of the receive figure.
  if (server != nullptr) qvtest::WaitUntil([&] { return server->HoldsDevice(); });

  // Device -> window.
  std::vector<uint8_t> block(65536);
  auto start = std::chrono::steady_clock::now();
  double cpu0 = qvbench::ProcessCpuSeconds();
  for (uint64_t sent = 0; sent < total;) {
    // The last block is cut to what is left: a total of 100000 goes out as 65536 and 34464 bytes.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), total - sent));
    block.resize(n);
    for (size_t i = 0; i < n; ++i) block[i] = PatternByte(sent + i);
    pty.Write(block);
    sent += n;
  }
  qvtest::WaitUntil([&] { return window.Bytes() >= total; });
  // Bytes that had not come when the wait ended are added to the wrong ones, so a loss can't pass
  // as a clean run. The CPU figure covers all threads of this process, making and checking the
  // pattern included, but not ser2net.
  PrintRate(s.name, "receive", window.Bytes(), qvbench::SecondsSince(start),
            qvbench::ProcessCpuSeconds() - cpu0, window.Wrong() + (total - window.Bytes()));

  // Window -> device, fed as the transmit ring drains.
  start = std::chrono::steady_clock::now();
  cpu0 = qvbench::ProcessCpuSeconds();
  std::atomic<uint64_t> checked{0}, wrong{0};
  std::thread reader([&] {
    uint64_t at = 0;
    while (at < total) {
      // Waits up to 10 s for one byte, then takes whatever else is there. Ten silent seconds end
      // the thread, so lost bytes can't hang the join below; they are counted as wrong in the send
      // figure.
      const std::vector<uint8_t> got = pty.ReadExactly(1, std::chrono::seconds(10));
      if (got.empty()) break;
      std::vector<uint8_t> more = pty.ReadAvailable();
      more.insert(more.begin(), got.begin(), got.end());
      for (uint8_t b : more) {
        if (b != PatternByte(at)) ++wrong;
        ++at;
      }
      checked = at;
    }
  });
  std::vector<uint8_t> chunk(16384);
  for (uint64_t queued = 0; queued < total;) {
    int pending = 0;
    window.Thread().RunSync([&] { pending = engine.TxPending(); });
    // A chunk is added only at 32768 pending bytes or fewer, so at most 32768 + 16384 = 49152 are
    // queued. That keeps the writer supplied without pushing the whole stream at the ring.
    if (pending > 32768) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), total - queued));
    for (size_t i = 0; i < n; ++i) chunk[i] = PatternByte(queued + i);
    window.Thread().RunSync([&] { engine.EnqueueTx(chunk.data(), static_cast<int>(n)); });
    queued += n;
  }
  // The clock is read after the reader is done, so the rate covers the way to the device and not
  // just the queueing.
  reader.join();
  PrintRate(s.name, "send", checked.load(), qvbench::SecondsSince(start),
            qvbench::ProcessCpuSeconds() - cpu0, wrong.load() + (total - checked.load()));
  window.Thread().RunSync([&] { engine.ClosePort(); });
}

void MeasureIdle(const Setup& s, CMySerialPort& engine, CheckingWindow& window, double seconds,
                 qvtest::Ser2NetServer* server, pid_t serverPid) {
  WaitUntilServerIdle(server);
  window.Thread().RunSync([&] {
    engine.OpenPort(&window.Thread(), 1, 115200, 'N', 8, 0);
    engine.StartThreads();
  });
  if (server != nullptr) qvtest::WaitUntil([&] { return server->HoldsDevice(); });
  const double cpu0 = qvbench::ProcessCpuSeconds();
  // Taken from /proc in whole clock ticks, so it is coarser than this process's own figure.
  const double server0 = serverPid > 0 ? ProcessCpuOf(serverPid) : 0;
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = qvbench::SecondsSince(start);
  const double cpu = qvbench::ProcessCpuSeconds() - cpu0;
  std::printf("%-8s idle, port open: CPU %.4f s in %.1f s = %.3f%% of one core", s.name, cpu, wall,
              cpu / wall * 100.0);
  if (serverPid > 0) std::printf(" (ser2net %.4f s)", ProcessCpuOf(serverPid) - server0);
  std::printf("\n");
  window.Thread().RunSync([&] { engine.ClosePort(); });
}

pid_t ChildPidNamed(const char* name) {
  // The kernel lists children per thread. The main thread's id equals the process id, so this
  // finds only children started from the main thread.
  std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
  pid_t pid;
  while (children >> pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string text;
    std::getline(comm, text);
    if (text == name) return pid;
  }
  // No match gives -1, which MeasureIdle takes as "no server to report".
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t total =
      static_cast<uint64_t>((argc > 1 ? std::strtod(argv[1], nullptr) : 16.0) * 1024 * 1024);
  const double idleSeconds = argc > 2 ? std::strtod(argv[2], nullptr) : 5.0;
  if (qvtest::Ser2NetServer::ProgramPath().empty()) {
    std::printf("ser2net is not installed (tools/setup.sh --test installs it)\n");
    return 1;
  }
  std::printf("load average at start: %s\n", LoadAverage().c_str());

  qvtest::PtyPair pty;
  // Built after the pty whose slave it serves, and so destroyed before it.
  qvtest::Ser2NetServer server(pty.SlavePath());
  if (!server.Start()) {
    std::printf("ser2net did not start:\n%s\n", server.Log().c_str());
    return 1;
  }
  const pid_t serverPid = ChildPidNamed("ser2net");
  const Setup setups[] = {
      {"local", pty.SlavePath()}, {"rfc2217", server.Rfc2217Url()}, {"raw", server.RawUrl()}};
  CMySerialPort engine;
  // The window keeps a reference to the engine, so the engine is declared first and outlives it.
  CheckingWindow window(engine);
  for (const Setup& s : setups) {
    qvtest::MapComPort(1, s.path);
    // The local setup is told apart by its path; a null server then turns off the waits for
    // ser2net.
    qvtest::Ser2NetServer* remote = s.path == pty.SlavePath() ? nullptr : &server;
    MeasureOpen(s, engine, window, remote);
    MeasureStreams(s, pty, engine, window, total, remote);
    MeasureIdle(s, engine, window, idleSeconds, remote, remote ? serverPid : -1);
  }
  std::printf("load average at end: %s\n", LoadAverage().c_str());
  return 0;
}
