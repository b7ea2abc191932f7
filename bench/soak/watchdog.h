// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends a process whose window thread stops beating: it prints what the
// window was doing and exits with status 3, instead of hanging.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace soak {

class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // From the window thread: it is alive and doing `what` (a literal).
  void Beat(const char* what);

 private:
  void Run();

  const std::chrono::seconds m_limit;
  std::atomic<std::chrono::steady_clock::rep> m_lastBeat;
  std::atomic<const char*> m_doing{"starting"};
  std::mutex m_mutex;
  std::condition_variable m_stop;
  bool m_stopping = false;
  std::thread m_thread;  // last: starts after the members it uses
};

}  // namespace soak
