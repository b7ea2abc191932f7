// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window thread for tests: a thread running posted tasks in order, and a
// message handler that runs on it, as the main window is to the engine.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/message_target.h"

namespace qvtest {

class WindowThread : public platform::MessageTarget {
 public:
  using Handler = std::function<platform::LRESULT(unsigned, platform::WPARAM, platform::LPARAM)>;

  WindowThread();
  ~WindowThread() override;  // Stop()

  // Set before any message can arrive.
  void SetHandler(Handler handler) { m_handler = std::move(handler); }

  void PostTask(std::function<void()> task) override;
  platform::LRESULT HandleMessage(unsigned msg, platform::WPARAM w, platform::LPARAM l) override;

  // Runs `work` on the window thread and waits for it; false if the hang
  // guard passed first.
  bool RunSync(std::function<void()> work);
  // Lets the running task finish, then drops what is queued; later posts are
  // dropped too (a window that is gone).
  void Stop();

  bool OnWindowThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
  int PostedCount() const { return m_posted.load(); }
  int DroppedCount() const { return m_dropped.load(); }
  int OffThreadCalls() const { return m_offThreadCalls.load(); }

 private:
  void Run();

  Handler m_handler;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_tasks;
  bool m_stopping = false;
  std::atomic<int> m_posted{0};
  std::atomic<int> m_dropped{0};
  std::atomic<int> m_offThreadCalls{0};
  std::thread m_thread;  // last: starts after the members it uses
};

}  // namespace qvtest
