// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

namespace platform {

// Breaks a time into local calendar fields using a tm of its own, with -1, which std::time returns
// on failure, sent down the error path.
ClockFields LocalClockFields(std::time_t when) {
  std::tm local{};
  if (when == static_cast<std::time_t>(-1) || localtime_r(&when, &local) == nullptr) {
    return {0, 0, 0, -1, -1, -1};
  }
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

ClockFields ReadLocalClock() {
  return LocalClockFields(std::time(nullptr));
}

}  // namespace platform
