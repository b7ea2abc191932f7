// SPDX-License-Identifier: GPL-3.0-or-later
// qv_devsim: a simulated serial device on a pseudo-terminal, for trying the
// program and testing it without hardware. It prints the path of the device
// the program is to open, then plays the device in the chosen mode until
// Ctrl+C, SIGTERM or SIGHUP, or until its parent process exits.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "tools/device_simulator/dgus_device.h"
#include "tools/device_simulator/echo_device.h"
#include "tools/device_simulator/plot_device.h"
#include "tools/device_simulator/talker_device.h"

namespace {

using devsim::DeviceBehaviour;

struct Mode {
  std::string_view name;
  std::string_view description;
  std::function<std::unique_ptr<DeviceBehaviour>()> make;
};

const Mode kModes[] = {
    {"echo", "sends back every byte it receives",
     [] { return std::make_unique<devsim::EchoDevice>(); }},
    {"talker", "sends a line every 200 ms: a running number and a Chinese word in CP936",
     [] { return std::make_unique<devsim::TalkerDevice>(); }},
    {"dgus",
     "a DGUS touch screen: answers register reads (register 00, the version) and variable "
     "reads, takes page switches, register and variable writes, ignores the rest",
     [] { return std::make_unique<devsim::DgusDevice>(); }},
    {"plot",
     "sends three labelled waves for the plot window, a line every 20 ms: sin:… cos:… saw:…",
     [] { return std::make_unique<devsim::PlotDevice>(); }},
};

// How often the parent is looked at while nothing else happens.
constexpr int kParentCheckMs = 200;
// Bytes kept for a program that does not read. Beyond it the talker's new
// lines are dropped, as a device's output is lost while nobody listens, and
// answering devices read no more until the program takes their answers.
constexpr size_t kMaxUnsent = 4096;

volatile sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int signal) {
  g_stopSignal = signal;
}

int Usage(FILE* to) {
  std::fprintf(to, "usage: qv_devsim MODE\n\nModes:\n");
  for (const Mode& mode : kModes) {
    std::fprintf(to, "  %-7.*s %.*s\n", static_cast<int>(mode.name.size()), mode.name.data(),
                 static_cast<int>(mode.description.size()), mode.description.data());
  }
  std::fprintf(to,
               "\nPrints the path of its pseudo-terminal on standard output (map a COM name to "
               "it:\nQUILVANE_PORTS=COM1=<path>), then runs until Ctrl+C, SIGTERM or the exit "
               "of its parent.\n");
  return to == stdout ? 0 : 2;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The device side of a new pseudo-terminal. The simulator keeps the program's
// side open too, so the line stays up while no program has it open, and
// makes it raw, so nothing the line discipline would add (echo, CR LF
// translation) comes between the device and the program.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  std::string slavePath;
};

bool OpenPseudoTerminal(PseudoTerminal& pty) {
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) return false;
  char name[128];
  if (ptsname_r(pty.master, name, sizeof name) != 0) return false;
  pty.slavePath = name;
  pty.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave < 0) return false;
  termios raw{};
  if (tcgetattr(pty.slave, &raw) != 0) return false;
  cfmakeraw(&raw);
  if (tcsetattr(pty.slave, TCSANOW, &raw) != 0) return false;
  return fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK) == 0;
}

void Print(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) std::fprintf(stderr, "qv_devsim: %s\n", note.c_str());
}

// Plays `device` on the pty until a stop signal or the parent's exit.
void Run(DeviceBehaviour& device, int master, pid_t parent, sigset_t waitMask) {
  const int period = device.TickPeriodMs();
  int64_t nextTick = NowMs() + period;
  std::string unsent;
  while (g_stopSignal == 0 && getppid() == parent) {
    int64_t wait = kParentCheckMs;
    if (period > 0) wait = std::clamp<int64_t>(nextTick - NowMs(), 0, kParentCheckMs);
    const bool canTake = unsent.size() < kMaxUnsent;
    pollfd fd{master, static_cast<short>((canTake ? POLLIN : 0) | (unsent.empty() ? 0 : POLLOUT)),
              0};
    const timespec timeout{0, static_cast<long>(wait) * 1000000L};
    const int ready = ppoll(&fd, 1, &timeout, &waitMask);
    if (ready < 0 && errno != EINTR) {
      std::perror("qv_devsim: poll");
      return;
    }
    if (ready > 0 && (fd.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        devsim::DeviceOutput out = device.Receive(std::string_view(buffer, n), NowMs());
        Print(out.notes);
        unsent += out.bytes;
      }
    }
    if (period > 0 && NowMs() >= nextTick) {
      const std::string line = device.Tick();
      if (unsent.size() + line.size() <= kMaxUnsent) unsent += line;
      // A late wake-up does not bring a burst of lines.
      nextTick = std::max(nextTick + period, NowMs());
    }
    if (!unsent.empty()) {
      const ssize_t n = write(master, unsent.data(), unsent.size());
      if (n > 0) unsent.erase(0, static_cast<size_t>(n));
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const pid_t parent = getppid();
  if (argc != 2) return Usage(stderr);
  const std::string_view wanted = argv[1];
  if (wanted == "-h" || wanted == "--help") return Usage(stdout);
  const auto mode = std::find_if(std::begin(kModes), std::end(kModes),
                                 [wanted](const Mode& m) { return m.name == wanted; });
  if (mode == std::end(kModes)) return Usage(stderr);

  // The stop signals are let through only while the loop waits, so one that
  // comes in between is not missed until the next wake-up.
  sigset_t stopSignals, waitMask;
  sigemptyset(&stopSignals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
  pthread_sigmask(SIG_BLOCK, &stopSignals, &waitMask);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  sigdelset(&waitMask, SIGINT);
  sigdelset(&waitMask, SIGTERM);
  sigdelset(&waitMask, SIGHUP);
  signal(SIGPIPE, SIG_IGN);  // a closed terminal or pipe is no reason to die

  PseudoTerminal pty;
  if (!OpenPseudoTerminal(pty)) {
    std::perror("qv_devsim: cannot open a pseudo-terminal");
    return 1;
  }
  std::printf("%s\n", pty.slavePath.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "qv_devsim: %.*s device on %s (Ctrl+C stops it)\n",
               static_cast<int>(mode->name.size()), mode->name.data(), pty.slavePath.c_str());

  std::unique_ptr<DeviceBehaviour> device = mode->make();
  Run(*device, pty.master, parent, waitMask);
  close(pty.slave);
  close(pty.master);
  return 0;
}
