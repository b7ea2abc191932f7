// SPDX-License-Identifier: GPL-3.0-or-later
// A raw file send through the serial engine to a device that reads at the
// line rate of 115200 8N1 (11520 bytes/s), as the window sends a file: the
// raw-send session over the engine link on a thread of its own. Prints the
// bytes per second the device got and the share of the line's byte rate.
// Usage: raw_send_bench [bytes]   (1 MiB when not given)
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/testkit/pty_pair.h"
#include "tests/testkit/rx_window.h"
#include "transfer/engine_link.h"
#include "transfer/raw_send.h"
#include "transfer/run.h"

namespace {

constexpr int kBaud = 115200;
constexpr double kLineBytesPerSecond = kBaud / 10.0;

class MemorySource : public transfer::FileSource {
 public:
  explicit MemorySource(size_t size) : m_size(size) {}
  std::string Name() const override { return "bench.bin"; }
  uint64_t Size() const override { return m_size; }
  int64_t ModifiedSeconds() const override { return 0; }
  bool Read(size_t max, std::string& into) override {
    const size_t n = std::min(max, m_size - m_at);
    for (size_t i = 0; i < n; ++i) into += static_cast<char>((m_at + i) * 131 & 0xFF);
    m_at += n;
    return true;
  }
  std::string ErrorText() const override { return {}; }

 private:
  size_t m_size;
  size_t m_at = 0;
};

// Reads `total` bytes from `fd` no faster than the line allows; returns when
// the last one was read, false when a byte was wrong.
bool ReadAtLineRate(int fd, size_t total) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  size_t got = 0;
  char block[4096];
  while (got < total) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto allowed = static_cast<size_t>(seconds * kLineBytesPerSecond) + 1;
    if (allowed <= got) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      continue;
    }
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 5) <= 0) continue;
    const size_t want = std::min({allowed - got, sizeof block, total - got});
    const ssize_t n = read(fd, block, want);
    if (n <= 0) continue;
    for (ssize_t i = 0; i < n; ++i) {
      if (block[i] != static_cast<char>((got + static_cast<size_t>(i)) * 131 & 0xFF)) return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024 * 1024;
  qvtest::PtyPair pty;
  setenv("QUILVANE_PORTS", ("COM1=" + pty.SlavePath()).c_str(), 1);
  CMySerialPort engine;
  qvtest::RxWindow window(engine);
  int opened = 0;
  window.Thread().RunSync([&] {
    opened = engine.OpenPort(window.Target(), 1, kBaud, 'N', 8, 0) == 1 && engine.StartThreads();
  });
  if (!opened) {
    std::fprintf(stderr, "cannot open the pty\n");
    return 1;
  }
  MemorySource source(total);
  transfer::RawSendOptions options;
  options.chunkBytes = transfer::RawChunkBytesFor(kBaud);
  transfer::RawSendSession session(source, options);
  transfer::EngineLink link(engine, transfer::EngineLink::Input::kToReceiveArea,
                            transfer::EngineLink::RingLimitFor(kBaud));
  const auto start = std::chrono::steady_clock::now();
  transfer::RunResult result;
  std::thread sender([&] { result = transfer::Run(session, link); });
  const bool intact = ReadAtLineRate(pty.Master(), total);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sender.join();
  window.Thread().RunSync([&] { engine.ClosePort(); });
  const double rate = static_cast<double>(total) / seconds;
  std::printf("raw send of %zu bytes at %d 8N1: %.2f s, %.0f bytes/s, %.1f %% of %.0f bytes/s%s\n",
              total, kBaud, seconds, rate, 100.0 * rate / kLineBytesPerSecond, kLineBytesPerSecond,
              intact && result.outcome == transfer::Outcome::kDone ? "" : " (BYTES WRONG)");
  return intact ? 0 : 1;
}
