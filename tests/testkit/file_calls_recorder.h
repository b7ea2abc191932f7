// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stands in for the system calls behind a log file (platform::FileCalls):
// keeps each write as one piece, and each sync as an empty piece with the
// thread it ran on. Writes or syncs fail once their count is used up; while
// syncs are held, a sync waits until they are released, as on a disk that
// does not answer. Every member is guarded by `mutex`.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"

namespace qvtest {

class FileCallsRecorder : public platform::FileCalls {
 public:
  ssize_t Write(int fd, const void* bytes, size_t count) override;
  int Sync(int fd) override;

  void HoldSyncs(bool hold);
  // Waits (at most 10 s) until `done` holds under the lock.
  template <class Done>
  bool WaitFor(Done done) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), done);
  }
  std::string Content();
  std::vector<std::string> Writes();  // the pieces that are not syncs
  int SyncsBegun();

  std::mutex mutex;
  std::condition_variable changed;
  bool holdSyncs = false;
  int writesLeft = -1;  // -1: no limit
  int syncsLeft = -1;
  std::vector<std::string> pieces;
  std::string content;
  std::vector<std::thread::id> syncThreads;
  std::vector<std::chrono::steady_clock::time_point> syncStarts;
  int syncsBegun = 0;
  int syncsEnded = 0;
};

}  // namespace qvtest
