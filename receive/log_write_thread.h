// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes the receive log on a thread of its own. A write can block for ever
// (a pipe nobody reads, a hung network mount); the window thread, and the
// serial reader that waits for it, only hand over batches.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"

namespace receive {

class LogWriteThread {
 public:
  // A write that has not returned after this long has stalled.
  static constexpr std::chrono::milliseconds kStallBound = platform::kWriteStallBound;

  struct Callbacks {
    // When a write first fails or stalls.
    std::function<void()> onFailure;
    // After blocks were written, for the sync.
    std::function<void()> onWritten;
  };

  LogWriteThread() = default;
  LogWriteThread(const LogWriteThread&) = delete;
  LogWriteThread& operator=(const LogWriteThread&) = delete;
  ~LogWriteThread();  // finishes with kStallBound

  // Starts writing `file`. The callbacks run on the write thread, never
  // after Finish has returned.
  void Start(std::unique_ptr<platform::FileHandle> file, Callbacks callbacks,
             std::chrono::milliseconds stallBound = kStallBound);
  // Hands `block` to the thread, which writes it whole in one write, in the
  // order handed, at once. `block` comes back empty (with the capacity of an
  // earlier block). False, taking nothing, once a write failed or has
  // stalled.
  bool Write(std::string& block);

  enum class Outcome { kWritten, kFailed, kTimedOut };
  // Writes everything handed over before the call and ends the thread,
  // waiting at most `bound` (not at all when a write has stalled). After a
  // timeout the thread goes on alone and tells no one. kWritten also when
  // nothing was started.
  Outcome Finish(std::chrono::milliseconds bound);

  bool Failed() const;
  // Why writing failed: the failed write, a stalled one, or a Finish that
  // timed out. Kept after Finish until the next Start.
  platform::SystemError Error() const;

 private:
  struct State;
  static void Run(const std::shared_ptr<State>& state);
  static void WriteBlocks(State& state, std::unique_lock<std::mutex>& lock);

  std::shared_ptr<State> m_state;
  std::thread m_thread;
  platform::SystemError m_finishedError;
};

}  // namespace receive
