// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/window_thread.h"

#include <memory>

#include "tests/testkit/wait_until.h"

namespace qvtest {

// Posted tasks queue under m_mutex and run one at a time, in order, on the thread started here.
// Messages are handled directly on the caller's thread, and calls from any other thread are merely
// counted. Stop() ends the loop and joins, so a task must not call it.
WindowThread::WindowThread() : m_thread([this] { Run(); }) {}

WindowThread::~WindowThread() {
  Stop();
}

void WindowThread::PostTask(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) {
      ++m_dropped;
      return;
    }
    m_tasks.push_back(std::move(task));
  }
  ++m_posted;
  m_changed.notify_all();
}

platform::LRESULT WindowThread::HandleMessage(unsigned msg, platform::WPARAM w,
                                              platform::LPARAM l) {
  if (!OnWindowThread()) ++m_offThreadCalls;
  return m_handler ? m_handler(msg, w, l) : 0;
}

bool WindowThread::RunSync(std::function<void()> work) {
  // Shared ownership keeps the flag alive if the wait times out and the task runs later.
  auto done = std::make_shared<std::atomic<bool>>(false);
  PostTask([work = std::move(work), done] {
    work();
    *done = true;
  });
  return WaitUntil([&] { return done->load(); });
}

void WindowThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_tasks.clear();
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void WindowThread::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
    if (m_stopping) return;
    std::function<void()> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    // Unlocked while the task runs, so that the task can itself post.
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace qvtest
