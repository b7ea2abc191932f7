// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One transfer under way: its session driven over its link on a thread of
// its own, so the window thread goes on receiving, logging and counting.
// What the window learns comes through `report`, called on the transfer's
// thread at most kReportsPerSecond times a second and once at the end; the
// caller hands it on to the window thread (a queued call).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "transfer/file_ends.h"
#include "transfer/link.h"
#include "transfer/run.h"
#include "transfer/session.h"

namespace files {

inline constexpr int kReportsPerSecond = 10;

struct JobReport {
  transfer::Progress progress;
  double seconds = 0;  // since the start
  bool finished = false;
  transfer::RunResult result;  // once finished
};

class TransferJob {
 public:
  using Report = std::function<void(const JobReport&)>;
  // The job owns what the session reads from or writes to (either may be
  // empty when the session owns its own), the session and the link; the
  // session refers to the file ends, so they end together.
  struct FileEnds {
    std::unique_ptr<transfer::FileSource> source;
    std::unique_ptr<transfer::FileSink> sink;
  };
  TransferJob(FileEnds ends, std::unique_ptr<transfer::Session> session,
              std::unique_ptr<transfer::Link> link, Report report);
  ~TransferJob();  // cancels and joins
  TransferJob(const TransferJob&) = delete;
  TransferJob& operator=(const TransferJob&) = delete;

  void Start();
  // The user's cancel: the session says goodbye and ends.
  void Cancel();
  // Waits for the thread (after a cancel or a link's failure).
  void Join();
  bool Finished() const { return m_finished; }
  transfer::Link& Link() { return *m_link; }

 private:
  void RunOnThread();

  FileEnds m_ends;  // outlives the session, which is destroyed first
  std::unique_ptr<transfer::Session> m_session;
  std::unique_ptr<transfer::Link> m_link;
  Report m_report;
  std::thread m_thread;
  std::atomic<bool> m_finished{false};
};

}  // namespace files
