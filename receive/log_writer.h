#pragma once
// The receive log's writer: what goes into the log file for each batch of
// received bytes, and when it reaches the operating system and the disk.
//
// The file holds the received bytes unchanged from the first line feed after
// logging started, and the expanded header directly after every line feed.
// The bytes are handed to the file at every line feed (one write per line,
// header included) and at the end of every batch, so nothing waits in a
// buffer of ours between batches. The file is forced to the disk at a line
// feed only when the last sync is at least 100 ms old (or at every line feed,
// for comparison), and when logging stops.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "send/line_template.h"

namespace receive {

// Set when logging starts: the log waits for the next line feed. Used only
// on the window thread.
extern int g_bLogWaitNewline;

class ReceiveLogWriter {
 public:
  using Clock = std::chrono::steady_clock;
  enum class SyncPolicy {
    kAfterInterval,  // at a line feed when the last sync is kSyncInterval old
    kEveryLineFeed,  // at every line feed
  };
  static constexpr std::chrono::milliseconds kSyncInterval{100};

  explicit ReceiveLogWriter(platform::CFile& file,
                            std::function<Clock::time_point()> now = &Clock::now);

  void SetSyncPolicy(SyncPolicy policy) { m_syncPolicy = policy; }

  // A new log has been opened: no failure, the sync interval starts now.
  void Begin();

  // Writes the log form of `received` with the header template `headerAnsi`
  // and the clock values, advancing `lineSeq` per %C. False when a write or
  // sync failed: the rest of the batch is dropped, and so is every later
  // batch until Begin.
  bool WriteBatch(std::string_view received, std::string_view headerAnsi,
                  const send::ClockValues& clock, int& lineSeq);

  // Logging stops: forces the file to the disk. False when that fails.
  bool Finish();

  bool Failed() const { return m_bFailed; }
  long long SyncCount() const { return m_nSyncs; }

 private:
  bool Hand();  // hands m_block to the file
  bool SyncNow();

  platform::CFile& m_file;
  std::function<Clock::time_point()> m_now;
  SyncPolicy m_syncPolicy = SyncPolicy::kAfterInterval;
  Clock::time_point m_lastSync{};
  bool m_bFailed = false;
  long long m_nSyncs = 0;
  std::string m_block;  // the current line and its header, until handed over
};

}  // namespace receive
