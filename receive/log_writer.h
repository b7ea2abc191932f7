// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receive log's writer: what goes into the log file for each batch of
// received bytes, and when it reaches the operating system and the disk.
//
// The file holds the received bytes unchanged from the first line feed after
// logging started, and the expanded header directly after every line feed.
// A batch is handed to the log's write thread (LogWriteThread), which writes
// it whole, in one write, at once: nothing waits in a buffer of ours between
// batches, and the window thread never waits for the file. The disk is the
// sync thread's business (LogSyncThread): it forces the file to the disk at
// most every kSyncInterval while batches are written, and when logging stops.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "receive/log_sync_thread.h"
#include "receive/log_write_thread.h"
#include "send/line_template.h"

namespace receive {

// Set when logging starts: the log waits for the next line feed. Used only
// on the window thread.
extern int g_bLogWaitNewline;

class ReceiveLogWriter {
 public:
  static constexpr std::chrono::milliseconds kSyncInterval = LogSyncThread::kSyncInterval;

  struct Callbacks {
    // On the write or sync thread, when a write or sync fails or stalls.
    std::function<void()> onFailure;
    // On the sync thread, once, when the file's path no longer names it.
    std::function<void()> onGone;
  };

  explicit ReceiveLogWriter(platform::CFile& file) : m_file(file) {}

  // A new log has been opened: no failure, its threads start. `callbacks`
  // run while logging, never after Finish has returned.
  void Begin(Callbacks callbacks = {}, std::chrono::milliseconds syncInterval = kSyncInterval,
             std::chrono::milliseconds stallBound = LogWriteThread::kStallBound);

  // Hands the log form of `received` with the header template `headerAnsi`
  // and the clock values to the write thread, advancing `lineSeq` per %C.
  // False when an earlier write or sync failed or a write has stalled: the
  // batch is dropped, and so is every later batch until Begin.
  bool WriteBatch(std::string_view received, std::string_view headerAnsi,
                  const send::ClockValues& clock, int& lineSeq);

  // Logging stops: waits, at most `bound` each, until what was handed over
  // is written and on the disk. False when a write or sync failed, or the
  // file did not answer in time (a thread then closes its handle on its own).
  bool Finish(std::chrono::milliseconds bound = LogSyncThread::kFinishBound);

  bool Failed() const { return m_writes.Failed() || m_sync.Failed(); }
  // The first failure of this log: its file's (open, close), else the write
  // thread's, else the sync thread's.
  platform::SystemError Error() const;
  long long SyncCount() const { return m_sync.SyncCount(); }

 private:
  platform::CFile& m_file;
  LogSyncThread m_sync;
  LogWriteThread m_writes;  // after m_sync: ends first
  std::string m_block;      // the batch in its log form; comes back with a capacity
};

}  // namespace receive
