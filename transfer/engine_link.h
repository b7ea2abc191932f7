// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port as a transfer sees it while the main window holds it: writes go
// through the engine's transmit ring (counted, paced by the device, never
// dropped) and, for a protocol, received bytes come from the engine's tap
// instead of the receive area. Runs on the transfer's thread; Interrupt and
// Fail come from the window thread.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "serial/my_serial_port.h"
#include "transfer/link.h"

namespace transfer {

class EngineLink : public Link, private RxTap {
 public:
  enum class Input {
    kToReceiveArea,  // a raw send: what the device says is shown as ever
    kToTransfer,     // a protocol: its replies are not text for the area
  };
  // `ringLimit`: the most bytes the transmit ring holds for this transfer.
  EngineLink(CMySerialPort& port, Input input, int ringLimit);
  ~EngineLink() override;
  EngineLink(const EngineLink&) = delete;
  EngineLink& operator=(const EngineLink&) = delete;

  Status Write(std::string_view bytes) override;
  Status Read(std::string& into, Clock::time_point deadline) override;
  void Interrupt() override;
  std::string ErrorText() const override;

  // Window thread: the port closes or went away; every call under way and
  // to come ends kFailed with `text`.
  void Fail(const std::string& text);
  // Bytes queued to the ring since the last call (for the sent counter).
  uint64_t TakeWritten() { return m_written.exchange(0); }
  // The rate the ring is kept at for `baudRate`: a tenth of a second of the
  // line, at least two write blocks, so the writer never waits for us.
  static int RingLimitFor(int baudRate);

 private:
  void Received(const uint8_t* bytes, int size) override;
  // With m_mutex held: the status a wait ends with, kOk while none.
  Status EndOfWait();

  CMySerialPort& m_port;
  const bool m_tapped;
  const int m_ringLimit;
  std::atomic<bool> m_stopWrite{false};  // an interrupt or a failure
  std::atomic<uint64_t> m_written{0};
  mutable std::mutex m_mutex;  // guards the members below
  std::condition_variable m_changed;
  std::string m_input;
  bool m_interrupted = false;
  bool m_failed = false;
  std::string m_errorText;
};

}  // namespace transfer
