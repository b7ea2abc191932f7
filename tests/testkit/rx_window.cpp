// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/rx_window.h"

#include <algorithm>

namespace qvtest {

// Collects what the engine receives by handling its messages on a window thread of its own. A data
// notice moves the ring's content into local vectors under the engine's lock, then adds it to the
// totals under m_mutex. The accessors lock the same mutex and return copies, so a test may call
// them while messages still arrive.
RxWindow::RxWindow(CMySerialPort& engine) : m_engine(engine) {
  m_thread.SetHandler(
      [this](unsigned msg, platform::WPARAM, platform::LPARAM) { return OnMessage(msg); });
}

platform::LRESULT RxWindow::OnMessage(unsigned msg) {
  if (msg == WM_COMM_HANGUP) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_hangUps;
      // Taken together with the count, so a test can tell whether data was handled before or after
      // the hang-up.
      m_receivedAtLastHangUp = m_received.size();
    }
    // m_mutex is released by now, so readers of the counts do not wait for the port to close.
    if (m_bCloseOnHangUp) m_engine.ClosePort();
    return 0;
  }
  if (msg == WM_COMM_LINESTATE) {
    m_engine.TakeControlRefusals();  // lets the engine post the next one
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_lineStates;
    return 0;
  }
  if (msg != WM_COMM_RXDATA) return 0;
  std::vector<uint8_t> batch;
  std::vector<GatherRecord> gathers;
  {
    // This lock ends before m_mutex is taken: the two are not nested here, and the engine is not
    // held up by the bookkeeping.
    std::lock_guard<std::mutex> lock(m_engine.m_rxMutex);
    uint8_t b;
    while (m_engine.m_rxRing.Pop(b)) batch.push_back(b);
    // Under the same lock as the pops, so that the read times match these bytes. Ranges 0 to 5 and
    // 5 to 8 become gathers of 5 and 3 bytes.
    m_engine.m_rxReadTimes.ForEachGather(batch.size(), [&](size_t from, size_t to, auto at) {
      gathers.push_back({to - from, at});
    });
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mostGathers = std::max(m_mostGathers, static_cast<int>(gathers.size()));
  m_gathers.insert(m_gathers.end(), gathers.begin(), gathers.end());
  m_received.insert(m_received.end(), batch.begin(), batch.end());
  // A notice that finds the ring empty counts too.
  ++m_notifications;
  if (batch.size() > m_largestBatch) m_largestBatch = batch.size();
  return 0;
}

std::vector<uint8_t> RxWindow::Received() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received;
}

size_t RxWindow::ReceivedCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received.size();
}

// Drops only the bytes; the notification counts and the gathers stay.
void RxWindow::ClearReceived() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_received.clear();
}

void RxWindow::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_received.clear();
  m_notifications = 0;
  m_largestBatch = 0;
  m_mostGathers = 0;
  m_gathers.clear();
  m_hangUps = 0;
  m_receivedAtLastHangUp = 0;
}

std::vector<GatherRecord> RxWindow::Gathers() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_gathers;
}

int RxWindow::Notifications() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_notifications;
}

int RxWindow::MostGathersInABatch() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_mostGathers;
}

size_t RxWindow::LargestBatch() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_largestBatch;
}

int RxWindow::LineStateMessages() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lineStates;
}

int RxWindow::HangUps() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_hangUps;
}

size_t RxWindow::ReceivedAtLastHangUp() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_receivedAtLastHangUp;
}

bool RxWindow::WaitForBytes(size_t count, std::chrono::milliseconds limit) {
  // Compares the total kept since the last clearing, not new bytes: with 10 already there, waiting
  // for 10 is met at once.
  return WaitUntil([&] { return ReceivedCount() >= count; }, limit);
}

}  // namespace qvtest
