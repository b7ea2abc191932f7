// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device that talks at a steady rate: writes `chunk` bytes to the master
// of a pty every `periodMs` until all went out, keeping its pace on average.
// Returns false when a write failed.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/testkit/pty_pair.h"

namespace qvtest {

inline bool WritePaced(PtyPair& pty, const std::vector<uint8_t>& bytes, size_t chunk,
                       int periodMs) {
  auto due = std::chrono::steady_clock::now();
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    std::this_thread::sleep_until(due);
    due += std::chrono::milliseconds(periodMs);
    const auto from = bytes.begin() + static_cast<long>(at);
    const auto to = bytes.begin() + static_cast<long>(std::min(bytes.size(), at + chunk));
    if (!pty.Write(std::vector<uint8_t>(from, to))) return false;
  }
  return true;
}

}  // namespace qvtest
