// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/device_link.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace transfer {

namespace {

// What one read takes at most; a read that fills it reads again at once.
constexpr int kReadChunk = 16 * 1024;

}  // namespace

DeviceLink::DeviceLink(platform::SerialDevice& device, std::string name)
    : m_device(device), m_name(std::move(name)) {
  // Without the event a cancel could not end a wait; the first call says so.
  m_wake.Create();
}

bool DeviceLink::TakeInterrupt() {
  if (!m_interrupted.exchange(false)) return false;
  m_wake.Drain();
  return true;
}

void DeviceLink::Interrupt() {
  m_interrupted.store(true);
  m_wake.Signal();
}

Link::Status DeviceLink::Fail(std::string text) {
  m_error = std::move(text);
  return Status::kFailed;
}

std::string DeviceLink::ErrorText() const {
  return m_error;
}

Link::Status DeviceLink::Write(std::string_view bytes) {
  if (!m_wake.IsCreated()) return Fail(m_name + ": no wake-up event could be made");
  if (TakeInterrupt()) return Status::kInterrupted;
  size_t done = 0;
  while (done < bytes.size()) {
    const int length = static_cast<int>(std::min<size_t>(bytes.size() - done, INT_MAX));
    const int written = m_device.Write(reinterpret_cast<const std::uint8_t*>(bytes.data() + done),
                                       length, m_wake.Fd());
    done += static_cast<size_t>(std::max(written, 0));
    if (written == length) continue;
    if (TakeInterrupt()) return Status::kInterrupted;
    if (const platform::SystemError failure = m_device.WriteFailure(); failure.Failed()) {
      return Fail(platform::DescribeSystemError(m_name, failure));
    }
    if (m_device.Gone()) return Fail(m_name + ": the device went away");
    // Not interrupted and nothing failed: the device's write deadline passed
    // with the far end taking nothing (flow control off).
    return Fail(m_name + ": write timed out");
  }
  return Status::kOk;
}

Link::Status DeviceLink::Read(std::string& into, Clock::time_point deadline) {
  if (!m_wake.IsCreated()) return Fail(m_name + ": no wake-up event could be made");
  for (;;) {
    if (TakeInterrupt()) return Status::kInterrupted;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
    switch (m_device.WaitForInput(m_wake.Fd(), timeoutMs)) {
      case platform::SerialWaitResult::kInput: {
        const size_t before = into.size();
        for (;;) {
          const size_t at = into.size();
          into.resize(at + kReadChunk);
          const int got =
              m_device.Read(reinterpret_cast<std::uint8_t*>(into.data() + at), kReadChunk);
          into.resize(at + static_cast<size_t>(std::max(got, 0)));
          if (got < 0) {
            if (into.size() > before) return Status::kOk;  // the failure shows next time
            const platform::SystemError failure = m_device.ReadFailure();
            return Fail(failure.Failed() ? platform::DescribeSystemError(m_name, failure)
                                         : m_name + ": the device went away");
          }
          if (got < kReadChunk) break;
        }
        // A remote port's input may have been Telnet commands only.
        if (into.size() > before) return Status::kOk;
        break;
      }
      case platform::SerialWaitResult::kWoken:
        // The wake-up, the deadline, or an event a remote port handled
        // itself. The flag says whether it was an interrupt (looked at
        // above), so a signal left over from one already taken is drained
        // rather than waking every wait after it.
        m_wake.Drain();
        break;
      case platform::SerialWaitResult::kHangUp: {
        const platform::SystemError failure = m_device.ReadFailure();
        return Fail(failure.Failed() ? platform::DescribeSystemError(m_name, failure)
                                     : m_name + ": the device hung up");
      }
    }
    if (Clock::now() >= deadline) return TakeInterrupt() ? Status::kInterrupted : Status::kTimedOut;
  }
}

}  // namespace transfer
