#pragma once
// The receive log's writer: what goes into the log file for each batch of
// received bytes, and when it reaches the operating system and the disk.
//
// The file holds the received bytes unchanged from the first line feed after
// logging started, and the expanded header directly after every line feed.
// A batch is handed to the file whole, in one write, so nothing waits in a
// buffer of ours between batches and a reader of the file sees each batch at
// once. The disk is the sync thread's business (LogSyncThread): it forces
// the file to the disk at most every kSyncInterval while batches come, and
// when logging stops.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "receive/log_sync_thread.h"
#include "send/line_template.h"

namespace receive {

// Set when logging starts: the log waits for the next line feed. Used only
// on the window thread.
extern int g_bLogWaitNewline;

class ReceiveLogWriter {
 public:
  static constexpr std::chrono::milliseconds kSyncInterval = LogSyncThread::kSyncInterval;

  explicit ReceiveLogWriter(platform::CFile& file) : m_file(file) {}

  // A new log has been opened: no failure, its sync thread starts.
  // `onSyncFailure` runs on the sync thread when a sync fails while logging.
  void Begin(std::function<void()> onSyncFailure = {},
             std::chrono::milliseconds syncInterval = kSyncInterval);

  // Writes the log form of `received` with the header template `headerAnsi`
  // and the clock values, advancing `lineSeq` per %C, and asks for a sync.
  // False when the write or an earlier sync failed: the batch is dropped,
  // and so is every later batch until Begin.
  bool WriteBatch(std::string_view received, std::string_view headerAnsi,
                  const send::ClockValues& clock, int& lineSeq);

  // Logging stops: waits, at most `bound`, until what was written is on the
  // disk. False when a write or sync failed, or the disk did not answer in
  // time (the sync thread then closes its handle on its own).
  bool Finish(std::chrono::milliseconds bound = LogSyncThread::kFinishBound);

  bool Failed() const { return m_bFailed || m_sync.Failed(); }
  // The first failure of this log: its file's (open, write, close), else the
  // sync thread's.
  platform::SystemError Error() const {
    return m_file.Error().Failed() ? m_file.Error() : m_sync.Error();
  }
  long long SyncCount() const { return m_sync.SyncCount(); }

 private:
  platform::CFile& m_file;
  LogSyncThread m_sync;
  bool m_bFailed = false;  // a write failed
  std::string m_block;     // the batch in its log form; kept for its capacity
};

}  // namespace receive
