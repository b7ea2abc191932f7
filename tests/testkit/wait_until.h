// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for a condition in tests, with a guard that ends a hang (never a
// timing check: the guard is reached only when something is stuck).
#include <chrono>
#include <thread>

namespace qvtest {

// Long enough for a loaded machine under ThreadSanitizer.
constexpr std::chrono::seconds kHangGuard{60};

// Waits until `done()` holds, polling; false when `limit` passes first.
template <typename Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit = kHangGuard) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace qvtest
