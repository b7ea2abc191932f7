// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/log_write_thread.h"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <utility>

namespace receive {

namespace {

using Clock = std::chrono::steady_clock;

// Written blocks kept for their capacity; more would only hold memory.
constexpr size_t kSpareBlocks = 4;

constexpr platform::SystemError kStalled{"write (no answer in time)", 0};

}  // namespace

// Shared with the thread, which may outlive its owner after a timeout.
struct LogWriteThread::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_ptr<platform::FileHandle> file;
  Callbacks callbacks;
  std::chrono::milliseconds stallBound{};
  std::deque<std::string> blocks;  // handed over, not yet written
  std::vector<std::string> spare;  // written, empty
  bool writing = false;
  Clock::time_point writeBegan;  // of the block being written
  bool finishing = false;
  bool done = false;
  platform::SystemError error;  // the failure that ended writing

  bool Stalled() const { return writing && Clock::now() - writeBegan > stallBound; }
};

LogWriteThread::~LogWriteThread() {
  Finish(kStallBound);
}

void LogWriteThread::Start(std::unique_ptr<platform::FileHandle> file, Callbacks callbacks,
                           std::chrono::milliseconds stallBound) {
  Finish(kStallBound);
  m_finishedError = {};
  m_state = std::make_shared<State>();
  m_state->file = std::move(file);
  m_state->callbacks = std::move(callbacks);
  m_state->stallBound = stallBound;
  // A file that gave no handle cannot be written: that is a failure.
  if (!m_state->file) {
    m_state->error = {"dup (a descriptor for writing)", 0};
    m_state->done = true;
    return;
  }
  m_thread = std::thread(&LogWriteThread::Run, m_state);
}

bool LogWriteThread::Write(std::string& block) {
  if (!m_state) return false;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->error.Failed()) return false;
    // Found here, not on the thread: a write on a hung mount never returns.
    if (m_state->Stalled()) {
      m_state->error = kStalled;
      return false;
    }
    wake = m_state->blocks.empty();
    m_state->blocks.push_back(std::move(block));
    if (m_state->spare.empty()) {
      block = std::string();
    } else {
      block = std::move(m_state->spare.back());
      m_state->spare.pop_back();
    }
  }
  if (wake) m_state->changed.notify_all();
  return true;
}

LogWriteThread::Outcome LogWriteThread::Finish(std::chrono::milliseconds bound) {
  if (!m_state) return Outcome::kWritten;
  const std::shared_ptr<State> state = std::move(m_state);
  std::unique_lock<std::mutex> lock(state->mutex);
  state->finishing = true;
  state->changed.notify_all();
  // A stalled write is not waited for again.
  if (state->Stalled() && !state->error.Failed()) state->error = kStalled;
  const bool done = state->Stalled()
                        ? state->done
                        : state->changed.wait_for(lock, bound, [&] { return state->done; });
  if (!done) {
    state->callbacks = {};  // their receiver may be gone by the time
    m_finishedError = state->error.Failed() ? state->error : kStalled;
    lock.unlock();
    if (m_thread.joinable()) m_thread.detach();
    return Outcome::kTimedOut;
  }
  m_finishedError = state->error;
  lock.unlock();
  if (m_thread.joinable()) m_thread.join();
  return m_finishedError.Failed() ? Outcome::kFailed : Outcome::kWritten;
}

bool LogWriteThread::Failed() const {
  return Error().Failed();
}

platform::SystemError LogWriteThread::Error() const {
  if (!m_state) return m_finishedError;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->error;
}

void LogWriteThread::WriteBlocks(State& state, std::unique_lock<std::mutex>& lock) {
  std::deque<std::string> taken;
  taken.swap(state.blocks);
  state.writing = true;
  for (std::string& block : taken) {
    state.writeBegan = Clock::now();
    lock.unlock();
    const bool written = state.file->Write(block, state.stallBound);
    lock.lock();
    if (!written && !state.error.Failed()) {
      state.error = state.file->Error();
      if (state.callbacks.onFailure) state.callbacks.onFailure();
    }
    if (state.error.Failed()) break;  // also a stall the window found
    block.clear();
    if (state.spare.size() < kSpareBlocks) state.spare.push_back(std::move(block));
  }
  state.writing = false;
  if (!state.error.Failed() && state.callbacks.onWritten) state.callbacks.onWritten();
}

void LogWriteThread::Run(const std::shared_ptr<State>& state) {
  // A pipe whose reader went away fails the write with EPIPE instead of
  // ending the program.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

  std::unique_lock<std::mutex> lock(state->mutex);
  // After a failure nothing more is written: logging is being stopped.
  while (!state->error.Failed()) {
    state->changed.wait(lock, [&] { return state->finishing || !state->blocks.empty(); });
    if (state->blocks.empty()) break;  // finishing, all written
    WriteBlocks(*state, lock);
  }
  std::unique_ptr<platform::FileHandle> file = std::move(state->file);
  lock.unlock();
  file.reset();  // closing may take a moment too
  lock.lock();
  state->done = true;
  state->changed.notify_all();
}

}  // namespace receive
