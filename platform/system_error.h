// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A failed system call: the step of the work that failed and the errno it
// left. Kept by whatever fails (the log file, the settings file, a serial
// device), so the reason can be told instead of lost.
#include <string>
#include <string_view>

namespace platform {

struct SystemError {
  const char* step = nullptr;  // e.g. "write" or "rename"; nullptr: nothing failed
  int err = 0;                 // errno; 0 when the step failed without one (a hang-up)

  bool Failed() const { return step != nullptr; }
};

// `step` with the errno as it stands now.
SystemError ErrorFromErrno(const char* step);

// The system's text for errno `err`, as strerror gives it, from any thread.
std::string ErrnoText(int err);

// "<subject>: <step>: <reason>", the reason being ErrnoText(err); without
// ": <reason>" when err is 0.
std::string DescribeSystemError(std::string_view subject, const SystemError& error);

// That description as one line on standard error, after the program's name.
// Nothing for an error that did not fail.
void ReportSystemError(std::string_view subject, const SystemError& error);

}  // namespace platform
