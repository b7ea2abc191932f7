// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/soak/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace soak {

// A background thread checks about once a second how long ago Beat was last called and ends the
// process once that reaches the limit; the destructor wakes and joins it.
Watchdog::Watchdog(std::chrono::seconds limit)
    : m_limit(limit),
      m_lastBeat(std::chrono::steady_clock::now().time_since_epoch().count()),
      m_thread([this] { Run(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_stop.notify_all();
  m_thread.join();
}

void Watchdog::Beat(const char* what) {
  m_doing = what;
  m_lastBeat = std::chrono::steady_clock::now().time_since_epoch().count();
}

void Watchdog::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // False means a second passed with no stop request, so a 10 s limit trips roughly 10 to 11 s
  // after the last beat.
  while (!m_stop.wait_for(lock, std::chrono::seconds(1), [this] { return m_stopping; })) {
    const auto last =
        std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_lastBeat));
    if (std::chrono::steady_clock::now() - last < m_limit) continue;
    std::fprintf(stderr, "HANG: the window thread has not run for %lld s (last: %s)\n",
                 static_cast<long long>(m_limit.count()), m_doing.load());
    // _Exit need not flush stdio, so buffered results could be lost without this.
    std::fflush(stdout);
    std::_Exit(3);
  }
}

}  // namespace soak
