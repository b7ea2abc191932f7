// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/termination_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes to this pipe (all it may do); the event loop reads
// the other end and closes the windows on the window thread.
int g_wakePipe[2] = {-1, -1};
volatile sig_atomic_t g_requested = 0;

void OnTerminationSignal(int signal) {
  const int saved = errno;
  g_requested = 1;
  const char byte = static_cast<char>(signal);
  (void)!write(g_wakePipe[1], &byte, 1);
  // The next one is not asked twice.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  errno = saved;
}

void CloseAllWindows() {
  char bytes[16];
  while (read(g_wakePipe[0], bytes, sizeof bytes) > 0) {
  }
  QApplication::closeAllWindows();
}

}  // namespace

void CloseWindowsOnTerminationSignals() {
  g_requested = 0;
  if (g_wakePipe[0] < 0) {
    if (pipe2(g_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    auto* notifier = new QSocketNotifier(g_wakePipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &CloseAllWindows);
  }
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

bool TerminationRequested() {
  return g_requested != 0;
}

}  // namespace platform
