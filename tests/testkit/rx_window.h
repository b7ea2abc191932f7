// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's owner window for tests and benchmarks: a window thread whose
// WM_COMM_RXDATA handler drains the engine's receive ring under its lock, as
// the main window's handler does, and keeps what it took. It counts the
// engine's WM_COMM_HANGUP notices and, when asked to, closes the port in
// that handler as the main window does.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "serial/my_serial_port.h"
#include "tests/testkit/pty_pair.h"
#include "tests/testkit/window_thread.h"

namespace qvtest {

// One gather as a notification brought it: its bytes and when the reader
// read them.
struct GatherRecord {
  size_t bytes = 0;
  std::chrono::system_clock::time_point at;
};

class RxWindow {
 public:
  explicit RxWindow(CMySerialPort& engine);

  WindowThread& Thread() { return m_thread; }
  platform::MessageTarget* Target() { return &m_thread; }

  std::vector<uint8_t> Received();
  size_t ReceivedCount();
  void ClearReceived();
  // Forgets what was received and every count and record.
  void Reset();
  int Notifications();
  // The largest number of bytes one notification found in the ring.
  size_t LargestBatch();
  // The most gathers (parts read at their own time) one notification brought.
  int MostGathersInABatch();
  // Every gather so far, in the order they arrived.
  std::vector<GatherRecord> Gathers();
  bool WaitForBytes(size_t count, std::chrono::milliseconds limit = kHangGuard);

  // Set before the port opens: the hang-up handler closes the port.
  void CloseOnHangUp(bool close) { m_bCloseOnHangUp = close; }
  int HangUps();
  // WM_COMM_LINESTATE messages handled (each takes the engine's refusals).
  int LineStateMessages();
  // The bytes received when the last hang-up notice came.
  size_t ReceivedAtLastHangUp();

 private:
  platform::LRESULT OnMessage(unsigned msg);

  CMySerialPort& m_engine;
  std::mutex m_mutex;  // guards what follows
  std::vector<uint8_t> m_received;
  int m_notifications = 0;
  size_t m_largestBatch = 0;
  int m_mostGathers = 0;
  std::vector<GatherRecord> m_gathers;
  int m_hangUps = 0;
  int m_lineStates = 0;
  size_t m_receivedAtLastHangUp = 0;
  std::atomic<bool> m_bCloseOnHangUp{false};
  WindowThread m_thread;  // last: stops before the members its handler uses
};

}  // namespace qvtest
