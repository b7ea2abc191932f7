// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/engine_link.h"

#include <algorithm>

namespace transfer {

// Joins a transfer's thread to the port. Writes are queued with EnqueueTxAll, while Received,
// called through the tap, appends to m_input and wakes a Read waiting on m_changed. Interrupt and
// Fail set their flags under the mutex, then wake both a waiting Read and a waiting write.
// EndOfWait turns the flags into a status: a failure lasts, an interrupt is used up by the call
// that reports it.
EngineLink::EngineLink(CMySerialPort& port, Input input, int ringLimit)
    : m_port(port), m_tapped(input == Input::kToTransfer), m_ringLimit(ringLimit) {
  if (m_tapped) m_port.SetRxTap(this);
}

EngineLink::~EngineLink() {
  // Takes the tap off before the mutex and buffer that Received uses are destroyed.
  if (m_tapped) m_port.SetRxTap(nullptr);
}

int EngineLink::RingLimitFor(int baudRate) {
  const int tenthOfSecond = std::max(baudRate, 0) / 100;  // 10 bits a byte
  // 115200 baud gives 1152 bytes before the clamp.
  return std::clamp(tenthOfSecond, 2 * CMySerialPort::kWriteBlock, 65536);
}

Link::Status EngineLink::Write(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  const int queued = m_port.EnqueueTxAll(data, length, m_ringLimit, m_stopWrite);
  // Counted before the result is judged, so bytes queued ahead of an interrupt still reach the
  // sent counter.
  m_written += static_cast<uint64_t>(queued);
  if (queued == length) return Status::kOk;
  std::lock_guard<std::mutex> lock(m_mutex);
  const Status ended = EndOfWait();
  if (ended != Status::kOk) return ended;
  // Neither interrupted nor failed: the engine's threads stopped.
  m_failed = true;
  m_errorText = "串口已关闭";
  return Status::kFailed;
}

Link::Status EngineLink::Read(std::string& into, Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait_until(lock, deadline,
                       [this] { return !m_input.empty() || m_interrupted || m_failed; });
  // Looked at before the input, so bytes that came with an interrupt stay in m_input for the next
  // Read.
  if (const Status ended = EndOfWait(); ended != Status::kOk) return ended;
  if (m_input.empty()) return Status::kTimedOut;
  into += m_input;
  m_input.clear();
  return Status::kOk;
}

Link::Status EngineLink::EndOfWait() {
  if (m_failed) return Status::kFailed;
  if (m_interrupted) {
    m_interrupted = false;
    m_stopWrite = false;
    return Status::kInterrupted;
  }
  return Status::kOk;
}

void EngineLink::Interrupt() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interrupted = true;
    m_stopWrite = true;
  }
  m_changed.notify_all();
  m_port.WakeTransferWrites();
}

void EngineLink::Fail(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first failure's text is kept.
    if (!m_failed) m_errorText = text;
    m_failed = true;
    m_stopWrite = true;
  }
  m_changed.notify_all();
  m_port.WakeTransferWrites();
}

std::string EngineLink::ErrorText() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_errorText;
}

void EngineLink::Received(const uint8_t* bytes, int size) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_input.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  }
  m_changed.notify_all();
}

}  // namespace transfer
