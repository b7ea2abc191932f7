// SPDX-License-Identifier: GPL-3.0-or-later
// The send path of the engine alone: bytes per second from EnqueueTx to the
// device side of a pty, for a large amount queued in 64 KiB calls, as a
// page sending a big file would queue it. EnqueueTx refuses a block that
// finds no room within its short wait, so each call first waits until the
// ring has room for all of it; the device side checks that every byte
// arrived, in order.
//
//   serial_enqueue_bench [bytes]      (default 16 MiB)
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/serial/bench_window.h"
#include "tests/testkit/pty_pair.h"

namespace {

constexpr double kFastestLine = 138240.0;  // bytes/s at 1382400 baud
constexpr int kCallBytes = 64 * 1024;

// Byte `i` of the stream: not periodic at any power of two a ring could hide.
uint8_t StreamByte(size_t i) {
  return static_cast<uint8_t>(i * 7 + i / 251);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : size_t{16} << 20;
  qvtest::PtyPair pty;
  qvtest::MapComPort(1, pty.SlavePath());
  CMySerialPort engine;
  qvbench::CountingWindow window(engine);
  window.Thread().RunSync([&] {
    engine.OpenPort(&window.Thread(), 1, 1382400, 'N', 8, 0);
    engine.StartThreads();
  });

  // The device side: reads and compares until everything came or a byte
  // differs.
  std::atomic<size_t> arrived{0};
  std::atomic<size_t> firstWrong{total};
  std::thread device([&] {
    std::vector<uint8_t> buf(65536);
    size_t got = 0;
    while (got < total && firstWrong == total) {
      pollfd p{pty.Master(), POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      const ssize_t n = read(pty.Master(), buf.data(), buf.size());
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[static_cast<size_t>(i)] != StreamByte(got + static_cast<size_t>(i))) {
          firstWrong = got + static_cast<size_t>(i);
          break;
        }
      }
      if (n > 0) got += static_cast<size_t>(n);
      arrived = got;
    }
  });

  std::vector<uint8_t> call(kCallBytes);
  const auto start = std::chrono::steady_clock::now();
  window.Thread().RunSync([&] {
    for (size_t queued = 0; queued < total; queued += call.size()) {
      const size_t length = std::min<size_t>(kCallBytes, total - queued);
      for (size_t i = 0; i < length; ++i) call[i] = StreamByte(queued + i);
      // Room for the whole call: the ring holds 64 KiB.
      while (engine.TxPending() + static_cast<int>(length) > ByteRing::kCapacity) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      engine.EnqueueTx(call.data(), static_cast<int>(length));
    }
  });
  qvtest::WaitUntil([&] { return arrived >= total || firstWrong < total; });
  const double seconds = qvbench::SecondsSince(start);
  device.join();
  window.Thread().RunSync([&] { engine.ClosePort(); });

  const double rate = static_cast<double>(arrived) / seconds;
  std::printf("send path, EnqueueTx in %d-byte calls -> transmit ring -> writer -> pty\n",
              kCallBytes);
  std::printf(
      "  %zu of %zu bytes arrived %s in %.3f s: %.0f bytes/s = %.1f x 138240 bytes/s "
      "(target >= 10 x)\n",
      arrived.load(), total, firstWrong == total ? "in order" : "OUT OF ORDER", seconds, rate,
      rate / kFastestLine);
  if (firstWrong < total) std::printf("  first wrong byte at %zu\n", firstWrong.load());
  return arrived == total && firstWrong == total ? 0 : 1;
}
