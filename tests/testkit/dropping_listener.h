// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A server on 127.0.0.1 that takes every connection and closes it again after
// a while (at once by default), as ser2net does when the device behind a port
// is gone. Counts the connections it took.
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/serial/serial_wake_event.h"

namespace qvtest {

class DroppingListener {
 public:
  // Listens on `port` (0: a free one the system picks).
  explicit DroppingListener(int port = 0,
                            std::chrono::milliseconds holdFor = std::chrono::milliseconds(0));
  ~DroppingListener();
  DroppingListener(const DroppingListener&) = delete;
  DroppingListener& operator=(const DroppingListener&) = delete;

  int Port() const { return m_port; }
  int Accepted();

 private:
  void Run();

  std::chrono::milliseconds m_holdFor;
  int m_listen = -1;
  int m_port = 0;
  platform::WakeEvent m_stop;
  std::mutex m_mutex;
  int m_accepted = 0;
  std::thread m_thread;
};

}  // namespace qvtest
