// SPDX-License-Identifier: GPL-3.0-or-later
// CPU the engine uses while a port is open and idle, with the modem-line
// lamps watched the two ways a driver allows (TIOCMIWAIT, or reading the
// lines ten times a second; a fake driver stands in for the pty's missing
// lines), and after the device went away (hang-up), each over a stretch of
// wall time (default 10 s). Target: under 1% of one core (0.01 s in 10 s
// for the lamps).
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <thread>

#include "bench/serial/bench_window.h"
#include "tests/testkit/ioctl_recorder.h"
#include "tests/testkit/pty_pair.h"

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void MeasureStretch(const char* what, double seconds) {
  const double cpu0 = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = qvbench::SecondsSince(start);
  const double cpu = ProcessCpuSeconds() - cpu0;
  std::printf("%-26s CPU %.4f s in %.1f s = %.3f%% of one core (target < 1%%)\n", what, cpu, wall,
              cpu / wall * 100.0);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 10.0;
  qvtest::PtyPair pty;
  qvtest::MapComPort(1, pty.SlavePath());
  CMySerialPort engine;
  qvbench::CountingWindow window(engine);
  const auto open = [&] {
    window.Thread().RunSync([&] {
      engine.OpenPort(&window.Thread(), 1, 115200, 'N', 8, 0);
      engine.StartThreads();
    });
  };
  const auto close = [&] { window.Thread().RunSync([&] { engine.ClosePort(); }); };
  for (const bool canWait : {true, false}) {
    qvtest::FakeModemDriver driver(pty.SlavePath(), canWait);
    open();
    MeasureStretch(canWait ? "lamps by TIOCMIWAIT" : "lamps read at 10 Hz", seconds);
    close();
  }
  open();
  MeasureStretch("open, idle port", seconds);

  pty.CloseMaster();
  qvtest::WaitUntil([&] { return engine.LineHungUp(); });
  MeasureStretch("after a hang-up", seconds);

  window.Thread().RunSync([&] { engine.ClosePort(); });
  std::printf("closed after the hang-up: %s\n", engine.LineHungUp() ? "no" : "yes");
  return 0;
}
