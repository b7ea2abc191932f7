// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/log_sync_thread.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace receive {

// Shared with the thread, which may outlive its owner after a timeout.
struct LogSyncThread::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_ptr<platform::FileHandle> file;
  std::function<void()> onFailure;
  std::function<void()> onGone;
  bool goneTold = false;
  std::chrono::milliseconds interval{};
  bool requested = false;
  bool finishing = false;
  bool done = false;
  platform::SystemError error;  // the failure that ended syncing
  long long syncs = 0;
};

LogSyncThread::~LogSyncThread() {
  Finish(kFinishBound);
}

void LogSyncThread::Start(std::unique_ptr<platform::FileHandle> file,
                          std::function<void()> onFailure, std::function<void()> onGone,
                          std::chrono::milliseconds interval) {
  Finish(kFinishBound);
  m_nFinishedSyncs = 0;
  m_finishedError = {};
  m_state = std::make_shared<State>();
  m_state->file = std::move(file);
  m_state->onFailure = std::move(onFailure);
  m_state->onGone = std::move(onGone);
  m_state->interval = interval;
  // A file that gave no handle cannot be synced: that is a failure.
  if (!m_state->file) {
    m_state->error = {"dup (a descriptor for syncing)", 0};
    m_state->done = true;
    return;
  }
  m_thread = std::thread(&LogSyncThread::Run, m_state);
}

void LogSyncThread::Request() {
  if (!m_state) return;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->requested) return;
    m_state->requested = true;
  }
  m_state->changed.notify_all();
}

LogSyncThread::Outcome LogSyncThread::Finish(std::chrono::milliseconds bound) {
  if (!m_state) return Outcome::kSynced;
  const std::shared_ptr<State> state = std::move(m_state);
  std::unique_lock<std::mutex> lock(state->mutex);
  state->finishing = true;
  state->changed.notify_all();
  const bool done = state->changed.wait_for(lock, bound, [&] { return state->done; });
  m_nFinishedSyncs = state->syncs;
  if (!done) {
    state->onFailure = nullptr;  // their receiver may be gone by the time
    state->onGone = nullptr;
    lock.unlock();
    if (m_thread.joinable()) m_thread.detach();
    m_finishedError = {"fsync (no answer in time)", 0};
    return Outcome::kTimedOut;
  }
  m_finishedError = state->error;
  lock.unlock();
  if (m_thread.joinable()) m_thread.join();
  return m_finishedError.Failed() ? Outcome::kFailed : Outcome::kSynced;
}

bool LogSyncThread::Failed() const {
  return Error().Failed();
}

platform::SystemError LogSyncThread::Error() const {
  if (!m_state) return m_finishedError;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->error;
}

long long LogSyncThread::SyncCount() const {
  if (!m_state) return m_nFinishedSyncs;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->syncs;
}

void LogSyncThread::Run(const std::shared_ptr<State>& state) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(state->mutex);
  Clock::time_point lastSync = Clock::now();
  for (;;) {
    state->changed.wait(lock, [&] { return state->requested || state->finishing; });
    // After a failure nothing more is synced: logging is being stopped. And
    // a stop with nothing written since the last sync began has no sync to wait for.
    if (state->error.Failed() || !state->requested) break;
    if (!state->finishing) {
      state->changed.wait_until(lock, lastSync + state->interval, [&] { return state->finishing; });
    }
    // A finish asked for before this sync begins is covered by it.
    const bool last = state->finishing;
    state->requested = false;
    ++state->syncs;
    lastSync = Clock::now();
    // The path is looked at here, not at every write: a stat at most as
    // often as a sync.
    const bool checkPath = !state->goneTold;
    lock.unlock();
    const bool synced = state->file->Sync();
    const bool gone = checkPath && !state->file->StillAtItsPath();
    lock.lock();
    if (!synced) {
      state->error = state->file->Error();
      if (state->onFailure) state->onFailure();
    } else if (gone) {
      state->goneTold = true;
      if (state->onGone) state->onGone();
    }
    if (last) break;
  }
  std::unique_ptr<platform::FileHandle> file = std::move(state->file);
  lock.unlock();
  file.reset();  // closing may take a moment too
  lock.lock();
  state->done = true;
  state->changed.notify_all();
}

}  // namespace receive
