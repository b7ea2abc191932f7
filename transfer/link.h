// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port as a transfer sees it: bytes out, bytes in before a deadline,
// and a cancel that can come from another thread. One backend drives a
// device directly (tools and benchmarks), one goes through the serial
// engine while the main window holds the port.
#include <chrono>
#include <string>
#include <string_view>

namespace transfer {

class Link {
 public:
  enum class Status {
    kOk,           // Write: all written (queued to the port); Read: bytes appended
    kTimedOut,     // Read only: nothing came before the deadline
    kInterrupted,  // Interrupt() was called; it is taken back by reporting it once
    kFailed,       // the port failed or closed: ErrorText says why
  };
  using Clock = std::chrono::steady_clock;

  virtual ~Link() = default;
  // Writes all of `bytes`, waiting while the port's queue is full.
  virtual Status Write(std::string_view bytes) = 0;
  // Appends what has come, waiting until `deadline` for at least one byte.
  virtual Status Read(std::string& into, Clock::time_point deadline) = 0;
  // Any thread: the Read or Write under way (or the next) ends kInterrupted.
  virtual void Interrupt() = 0;
  virtual std::string ErrorText() const = 0;
};

}  // namespace transfer
