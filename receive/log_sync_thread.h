// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Forces the receive log to the disk on a thread of its own. A sync can take
// tens of milliseconds on a busy disk, an SD card or a USB stick; the window
// thread, and the serial reader that waits for it, only ask for one.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/file.h"

namespace receive {

class LogSyncThread {
 public:
  static constexpr std::chrono::milliseconds kSyncInterval{100};
  // How long stopping waits for the last sync at most.
  static constexpr std::chrono::milliseconds kFinishBound{2000};

  LogSyncThread() = default;
  LogSyncThread(const LogSyncThread&) = delete;
  LogSyncThread& operator=(const LogSyncThread&) = delete;
  ~LogSyncThread();  // finishes with kFinishBound

  // Starts syncing `file`. `onFailure` runs on the sync thread when a sync
  // first fails, and `onGone` once when, after a sync, the file's path no
  // longer names it (deleted, or replaced by a rename); neither after Finish
  // has returned. The first sync comes `interval` after the start at the
  // earliest.
  void Start(std::unique_ptr<platform::FileHandle> file, std::function<void()> onFailure,
             std::function<void()> onGone = {}, std::chrono::milliseconds interval = kSyncInterval);
  // What was written to the file so far is to reach the disk: at once when
  // the last sync began `interval` ago, else when it did. Never waits for
  // the disk. From any thread, while the sync thread runs.
  void Request();

  enum class Outcome { kSynced, kFailed, kTimedOut };
  // Forces everything handed to the file before the call to the disk and
  // ends the thread, waiting at most `bound`. After a timeout the thread
  // goes on alone: it closes its handle once the disk answers and tells no
  // one. kSynced also when nothing was started.
  Outcome Finish(std::chrono::milliseconds bound);

  bool Failed() const;
  // Why syncing failed: the failed sync, or a Finish that timed out. Kept
  // after Finish until the next Start.
  platform::SystemError Error() const;
  long long SyncCount() const;  // syncs begun since Start, also after Finish

 private:
  struct State;
  static void Run(const std::shared_ptr<State>& state);

  std::shared_ptr<State> m_state;
  std::thread m_thread;
  long long m_nFinishedSyncs = 0;  // the count at the last Finish
  platform::SystemError m_finishedError;
};

}  // namespace receive
