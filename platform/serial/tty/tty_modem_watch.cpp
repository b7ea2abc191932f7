// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/tty/tty_modem_watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <csignal>

#include "platform/serial/serial_thread_priority.h"

namespace platform {

namespace {

constexpr int kInputLines = TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RNG;
// The kernel's "no such ioctl" inside a driver; some drivers let it out.
constexpr int kNoIoctlCommand = 515;

// TIOCMIWAIT sleeps until a line moves and only a signal ends it early: this
// one, whose handler does nothing and which restarts nothing, is sent to the
// watch thread alone.
int WakeSignal() {
  static const int signal = [] {
    const int number = SIGRTMIN + 1;
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait returns EINTR
    sigaction(number, &action, nullptr);
    return number;
  }();
  return signal;
}

bool CannotWait(int err) {
  return err == ENOTTY || err == EINVAL || err == kNoIoctlCommand;
}

ModemStatus StatusOf(int bits) {
  return {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_CD) != 0,
          (bits & TIOCM_RNG) != 0};
}

}  // namespace

TtyModemWatch::TtyModemWatch(int fd, LineEvents* events) : m_fd(fd), m_events(events) {
  WakeSignal();
  m_thread = std::thread(&TtyModemWatch::Run, this);
}

TtyModemWatch::~TtyModemWatch() {
  m_stop = true;
  // A signal that comes just before the thread enters its wait is lost, so
  // it is sent again until the thread has left.
  while (!m_done) {
    pthread_kill(m_thread.native_handle(), WakeSignal());
    pollfd none{-1, 0, 0};
    poll(&none, 0, 5);
  }
  m_thread.join();
}

void TtyModemWatch::Run() {
  NameCurrentThread("qv-modem-lines");
  int bits = 0;
  bool canWait = true;
  if (ioctl(m_fd, TIOCMGET, &bits) == 0) {
    ModemStatus shown = StatusOf(bits);
    m_events->ModemStatusChanged(shown);
    while (!m_stop) {
      if (canWait) {
        if (ioctl(m_fd, TIOCMIWAIT, kInputLines) != 0) {
          if (errno == EINTR) continue;
          if (!CannotWait(errno)) break;  // the device is gone
          canWait = false;
          continue;
        }
      } else {
        pollfd none{-1, 0, 0};
        poll(&none, 0, kPollIntervalMs);  // a signal ends it early
        if (m_stop) break;
      }
      if (ioctl(m_fd, TIOCMGET, &bits) != 0) break;
      if (StatusOf(bits) != shown) {
        shown = StatusOf(bits);
        m_events->ModemStatusChanged(shown);
      }
    }
  }
  m_done = true;
}

}  // namespace platform
