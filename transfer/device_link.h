// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A transfer's link straight over an open serial device (a tty, or a port
// on a serial server): for tools, tests and benchmarks that hold the port
// themselves. Interrupt() signals an eventfd the device's waits watch, so a
// blocked read or a write held by a full queue ends at once, without polling.
#include <atomic>
#include <string>

#include "platform/serial/serial_device.h"
#include "platform/serial/serial_wake_event.h"
#include "transfer/link.h"

namespace transfer {

class DeviceLink final : public Link {
 public:
  // `device` is open, stays the caller's and outlives this link; no one else
  // reads or writes it meanwhile. `name` is what the port is called in the
  // error texts (its path or address).
  DeviceLink(platform::SerialDevice& device, std::string name);

  Status Write(std::string_view bytes) override;
  Status Read(std::string& into, Clock::time_point deadline) override;
  void Interrupt() override;
  std::string ErrorText() const override;

 private:
  // True (once) when Interrupt() was called since the last time it was taken.
  bool TakeInterrupt();
  Status Fail(std::string text);

  platform::SerialDevice& m_device;
  const std::string m_name;
  platform::WakeEvent m_wake;
  // The wake-up event only ends a wait; this flag says an interrupt is owed,
  // so a signal drained by an earlier wait is not lost.
  std::atomic<bool> m_interrupted{false};
  std::string m_error;
};

}  // namespace transfer
