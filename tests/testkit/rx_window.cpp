#include "tests/testkit/rx_window.h"

#include <algorithm>

namespace qvtest {

RxWindow::RxWindow(CMySerialPort& engine) : m_engine(engine) {
  m_thread.SetHandler(
      [this](unsigned msg, platform::WPARAM, platform::LPARAM) { return OnMessage(msg); });
}

platform::LRESULT RxWindow::OnMessage(unsigned msg) {
  if (msg == WM_COMM_HANGUP) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_hangUps;
      m_receivedAtLastHangUp = m_received.size();
    }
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
  int gathers = 0;
  {
    std::lock_guard<std::mutex> lock(m_engine.m_rxMutex);
    uint8_t b;
    while (m_engine.m_rxRing.Pop(b)) batch.push_back(b);
    m_engine.m_rxReadTimes.ForEachGather(batch.size(), [&](size_t, size_t, auto) { ++gathers; });
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mostGathers = std::max(m_mostGathers, gathers);
  m_received.insert(m_received.end(), batch.begin(), batch.end());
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

void RxWindow::ClearReceived() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_received.clear();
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
  return WaitUntil([&] { return ReceivedCount() >= count; }, limit);
}

}  // namespace qvtest
