// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the engine alone on a pty: device -> receive ring through the
// notification, and transmit ring -> device; plus the cost of one
// synchronous hand-off to the window thread. A pty has no baud rate, so the
// figures are the engine's ceiling, compared with the fastest line rate the
// window offers (1382400 baud, 138240 bytes/s).
#include <poll.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/serial/bench_window.h"
#include "platform/cross_thread_send.h"
#include "tests/testkit/pty_pair.h"

namespace {

// Measures three costs one after another: a synchronous send to a window thread, bytes from the
// pty up to the window, and bytes from the transmit ring down to the pty. Each stream test builds
// its own pty, engine and window, opens the port through OpenOnPty and closes it on the window's
// thread. A second thread plays the device, so its CPU time is part of the figures, which cover
// the whole process.
constexpr double kFastestLine = 138240.0;  // bytes/s at 1382400 baud, 10 bits a byte

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void PrintRate(const char* what, size_t bytes, double seconds, double cpuSeconds) {
  // A rate of 13824000 bytes/s prints as 100.0 x 138240.
  const double rate = static_cast<double>(bytes) / seconds;
  std::printf("%-34s %10.0f bytes/s  = %7.1f x 138240  (%zu bytes in %.3f s, CPU %.3f s)\n", what,
              rate, rate / kFastestLine, bytes, seconds, cpuSeconds);
}

void MeasureHandOff(int sends) {
  qvtest::WindowThread window;
  window.SetHandler(
      [](unsigned, platform::WPARAM, platform::LPARAM) { return platform::LRESULT{0}; });
  platform::CrossThreadSender sender;
  const auto start = std::chrono::steady_clock::now();
  // Send returns once the handler has run, so the loop time divided by the count is the cost of a
  // full round trip.
  for (int i = 0; i < sends; ++i) sender.Send(&window, WM_COMM_RXDATA, 0, 0);
  const double seconds = qvbench::SecondsSince(start);
  const double each = seconds / sends * 1e6;
  std::printf("hand-off to the window thread       %7.1f us each (%d sends)\n", each, sends);
  const double perSecond = kFastestLine / CMySerialPort::kReadBlock;
  // Hand-offs per second times microseconds each gives microseconds per second; dividing by 1e4
  // makes that a percentage. 1000 hand-offs of 10 us are 10000 us, or 1%.
  std::printf("  at 138240 bytes/s in %d-byte blocks: %.0f hand-offs/s = %.2f%% of one core\n",
              CMySerialPort::kReadBlock, perSecond, perSecond * each / 1e4);
}

// Opens the engine as COM1 on `pty` at the fastest rate and starts its threads.
void OpenOnPty(qvtest::PtyPair& pty, CMySerialPort& engine, qvbench::CountingWindow& window) {
  // The mapping has to be in place before OpenPort looks up COM1.
  qvtest::MapComPort(1, pty.SlavePath());
  window.Thread().RunSync([&] {
    engine.OpenPort(&window.Thread(), 1, 1382400, 'N', 8, 0);
    engine.StartThreads();
  });
}

void MeasureReceive(size_t total) {
  qvtest::PtyPair pty;
  CMySerialPort engine;
  qvbench::CountingWindow window(engine);
  OpenOnPty(pty, engine, window);
  const std::vector<uint8_t> chunk(4096, 0xA5);
  const double cpu0 = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::thread device([&] {
    // Writes whole chunks only, so the device may send up to 4095 bytes more than asked: a total
    // of 5000 becomes 8192.
    for (size_t sent = 0; sent < total; sent += chunk.size()) pty.Write(chunk);
  });
  // Bytes are counted at the window, so the time includes the reader thread, the ring and the
  // notification.
  qvtest::WaitUntil([&] { return window.Bytes() >= total; }, std::chrono::minutes(5));
  const double seconds = qvbench::SecondsSince(start);
  device.join();
  PrintRate("receive (device -> ring -> window)", window.Bytes(), seconds,
            ProcessCpuSeconds() - cpu0);
  std::printf("  %llu notifications, %.0f bytes each on average\n",
              static_cast<unsigned long long>(window.Notifications()),
              static_cast<double>(window.Bytes()) / static_cast<double>(window.Notifications()));
  window.Thread().RunSync([&] { engine.ClosePort(); });
}

void MeasureTransmit(size_t total) {
  qvtest::PtyPair pty;
  CMySerialPort engine;
  qvbench::CountingWindow window(engine);
  OpenOnPty(pty, engine, window);
  std::atomic<size_t> arrived{0};
  std::thread device([&] {
    while (arrived < total) {
      const size_t got = pty.ReadAvailable().size();
      arrived += got;
      // When the pty is empty, poll sleeps until data comes or 10 ms pass, so that this thread
      // doesn't spin and inflate the CPU figure. The limit also lets it look at the total again.
      if (got == 0) {
        pollfd p{pty.Master(), POLLIN, 0};
        poll(&p, 1, 10);
      }
    }
  });
  const std::vector<uint8_t> chunk(16384, 0x5A);
  const double cpu0 = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (size_t queued = 0; queued < total;) {
    // Queues a chunk only when all of it fits in the ring; otherwise the writer gets 200 us to
    // make room.
    if (engine.TxPending() <= ByteRing::kCapacity - static_cast<int>(chunk.size())) {
      engine.EnqueueTx(chunk.data(), static_cast<int>(chunk.size()));
      queued += chunk.size();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // The device thread ends when the last byte asked for has arrived, so the rate is taken at the
  // far end and not when the queueing stops.
  device.join();
  PrintRate("transmit (ring -> device)", arrived, qvbench::SecondsSince(start),
            ProcessCpuSeconds() - cpu0);
  window.Thread().RunSync([&] { engine.ClosePort(); });
}

}  // namespace

int main(int argc, char** argv) {
  // The argument is in bytes; the default is 33554432, or 32 MiB.
  const size_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 32u << 20;
  std::printf("serial engine throughput on a pty, reader block %d bytes, writer block %d bytes\n",
              CMySerialPort::kReadBlock, CMySerialPort::kWriteBlock);
  MeasureHandOff(20000);
  MeasureReceive(total);
  MeasureTransmit(total);
  return 0;
}
