// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a simulated device does, apart from the pseudo-terminal it sits on:
// the bytes it answers to the bytes it receives, and what it sends on its own
// as time passes. Times are milliseconds of a monotonic clock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

struct DeviceOutput {
  std::string bytes;               // to send to the program
  std::vector<std::string> notes;  // what the device understood, for its terminal
};

class DeviceBehaviour {
 public:
  virtual ~DeviceBehaviour() = default;
  // The device's answer to bytes that arrived at `nowMs`.
  virtual DeviceOutput Receive(std::string_view bytes, int64_t nowMs) = 0;
  // The period of Tick in milliseconds; 0 for a device that only answers.
  virtual int TickPeriodMs() const { return 0; }
  // What the device sends on its own at each period.
  virtual std::string Tick() { return {}; }
};

}  // namespace devsim
