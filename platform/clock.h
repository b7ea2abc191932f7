#pragma once
// The local wall clock, as the six fields the %-templates use.

namespace platform {

struct ClockFields {
  int year, month, day, hour, minute, second;
};

// Fields of the current local time; if the time cannot be converted, year,
// month and day are 0 and hour, minute and second are -1.
ClockFields ReadLocalClock();

}  // namespace platform
