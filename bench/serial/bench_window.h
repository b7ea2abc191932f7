// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's owner for the benchmarks: a window thread whose WM_COMM_RXDATA
// handler drains the receive ring under its lock and only counts the bytes,
// so that the figures are the engine's own.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "serial/my_serial_port.h"
#include "tests/testkit/window_thread.h"

namespace qvbench {

class CountingWindow {
 public:
  explicit CountingWindow(CMySerialPort& engine) : m_engine(engine) {
    m_thread.SetHandler([this](unsigned msg, platform::WPARAM, platform::LPARAM) {
      if (msg != WM_COMM_RXDATA) return platform::LRESULT{0};
      size_t taken = 0;
      {
        std::lock_guard<std::mutex> lock(m_engine.m_rxMutex);
        uint8_t b;
        while (m_engine.m_rxRing.Pop(b)) ++taken;
      }
      m_bytes += taken;
      ++m_notifications;
      return platform::LRESULT{0};
    });
  }

  qvtest::WindowThread& Thread() { return m_thread; }
  uint64_t Bytes() const { return m_bytes.load(); }
  uint64_t Notifications() const { return m_notifications.load(); }

 private:
  CMySerialPort& m_engine;
  std::atomic<uint64_t> m_bytes{0};
  std::atomic<uint64_t> m_notifications{0};
  qvtest::WindowThread m_thread;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qvbench
