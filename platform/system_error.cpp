// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

SystemError ErrorFromErrno(const char* step) {
  return {step, errno};
}

std::string ErrnoText(int err) {
  char buffer[256];
  // The GNU strerror_r: the text may be in the buffer or a static string.
  return strerror_r(err, buffer, sizeof buffer);
}

std::string DescribeSystemError(std::string_view subject, const SystemError& error) {
  std::string line(subject);
  line += ": ";
  line += error.step != nullptr ? error.step : "?";
  if (error.err != 0) {
    line += ": ";
    line += ErrnoText(error.err);
  }
  return line;
}

void ReportSystemError(std::string_view subject, const SystemError& error) {
  if (!error.Failed()) return;
  const std::string line = "quilvane: " + DescribeSystemError(subject, error) + "\n";
  // One write, so lines from several threads do not interleave.
  std::fputs(line.c_str(), stderr);
}

}  // namespace platform
