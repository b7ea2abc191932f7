// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Watches a tty's input modem lines (CTS, DSR, DCD, RI) on a thread of its
// own and reports each change. Where the driver has TIOCMIWAIT the thread
// sleeps in it until a line moves, so an idle port costs nothing; where it
// has not, the lines are read ten times a second. A driver without modem
// lines at all (a pty) is not watched.
#include <atomic>
#include <thread>

#include "platform/serial/line_control.h"

namespace platform {

class TtyModemWatch {
 public:
  // How often the lines are read where the driver cannot wait for a change.
  static constexpr int kPollIntervalMs = 100;

  TtyModemWatch(int fd, LineEvents* events);
  // Ends the thread, also one asleep in TIOCMIWAIT, before `fd` closes.
  ~TtyModemWatch();
  TtyModemWatch(const TtyModemWatch&) = delete;
  TtyModemWatch& operator=(const TtyModemWatch&) = delete;

 private:
  void Run();

  const int m_fd;
  LineEvents* const m_events;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

}  // namespace platform
