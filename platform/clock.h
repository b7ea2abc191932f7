// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The local wall clock, as the six fields the %-templates use.
#include <ctime>

namespace platform {

struct ClockFields {
  int year, month, day, hour, minute, second;
};

// Fields of `when` in local time; if it cannot be converted, year, month and
// day are 0 and hour, minute and second are -1.
ClockFields LocalClockFields(std::time_t when);

// LocalClockFields of the current time.
ClockFields ReadLocalClock();

}  // namespace platform
