// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/file_calls_recorder.h"

#include <cerrno>

namespace qvtest {

ssize_t FileCallsRecorder::Write(int, const void* bytes, size_t count) {
  std::lock_guard<std::mutex> lock(mutex);
  if (writesLeft == 0) {
    errno = ENOSPC;
    return -1;
  }
  if (writesLeft > 0) --writesLeft;
  pieces.emplace_back(static_cast<const char*>(bytes), count);
  content.append(static_cast<const char*>(bytes), count);
  return static_cast<ssize_t>(count);
}

int FileCallsRecorder::Sync(int) {
  std::unique_lock<std::mutex> lock(mutex);
  pieces.emplace_back();
  syncThreads.push_back(std::this_thread::get_id());
  syncStarts.push_back(std::chrono::steady_clock::now());
  ++syncsBegun;
  changed.notify_all();
  changed.wait(lock, [this] { return !holdSyncs; });
  ++syncsEnded;
  changed.notify_all();
  if (syncsLeft == 0) {
    errno = EIO;
    return -1;
  }
  if (syncsLeft > 0) --syncsLeft;
  return 0;
}

void FileCallsRecorder::HoldSyncs(bool hold) {
  std::lock_guard<std::mutex> lock(mutex);
  holdSyncs = hold;
  changed.notify_all();
}

std::string FileCallsRecorder::Content() {
  std::lock_guard<std::mutex> lock(mutex);
  return content;
}

std::vector<std::string> FileCallsRecorder::Writes() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<std::string> writes;
  for (const std::string& piece : pieces) {
    if (!piece.empty()) writes.push_back(piece);
  }
  return writes;
}

int FileCallsRecorder::SyncsBegun() {
  std::lock_guard<std::mutex> lock(mutex);
  return syncsBegun;
}

}  // namespace qvtest
