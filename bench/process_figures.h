// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks read about their own process: resident memory and the
// CPU time used so far (user and system, all threads).
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace qvbench {

inline double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0;
  long long resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace qvbench
