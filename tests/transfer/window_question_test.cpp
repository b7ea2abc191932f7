// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/window_question.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A stand-in for the window thread: posted tasks run when Pump says so.
class TaskQueue {
 public:
  void Post(std::function<void()> task) {
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    m_posted.notify_all();
  }
  // The predicate is checked before waiting, so a task posted earlier is not missed. After five
  // seconds with no task the result is false, which keeps a broken test from hanging.
  bool WaitForTask() {
    std::unique_lock lock(m_mutex);
    return m_posted.wait_for(lock, 5s, [this] { return !m_tasks.empty(); });
  }
  void Pump() {
    std::deque<std::function<void()>> tasks;
    {
      const std::lock_guard lock(m_mutex);
      // The tasks are taken out under the lock and run after it is released. A task may then post
      // another without locking the mutex twice; the new one waits for the next Pump.
      tasks.swap(m_tasks);
    }
    for (auto& task : tasks) task();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_tasks;
};

TEST(WindowQuestionTest, TheAnswerFromTheWindowThreadReachesTheAskingThread) {
  for (const bool answer : {true, false}) {
    TaskQueue window;
    files::WindowQuestion question(
        [&window](std::function<void()> t) { window.Post(std::move(t)); });
    std::thread::id askedOn;
    // Ask blocks its caller, so it runs on a thread of its own while the test thread plays the
    // window thread.
    auto asked = std::async(std::launch::async, [&] {
      return question.Ask([&] {
        askedOn = std::this_thread::get_id();
        return answer;
      });
    });
    ASSERT_TRUE(window.WaitForTask());
    EXPECT_EQ(asked.wait_for(50ms), std::future_status::timeout) << "Ask waits for the answer";
    window.Pump();
    EXPECT_EQ(asked.get(), answer);
    EXPECT_EQ(askedOn, std::this_thread::get_id()) << "the question runs on the window thread";
  }
}

TEST(WindowQuestionTest, CancelEndsAWaitWithNoAndLaterQuestionsAreNotPut) {
  TaskQueue window;
  files::WindowQuestion question([&window](std::function<void()> t) { window.Post(std::move(t)); });
  int shown = 0;
  auto asked = std::async(std::launch::async, [&] {
    return question.Ask([&] {
      ++shown;
      return true;
    });
  });
  ASSERT_TRUE(window.WaitForTask());
  // The window thread, closing the port, cancels before it joins the asker.
  question.Cancel();
  // Nothing has been pumped yet, so it is the cancel that released Ask, not an answer.
  ASSERT_EQ(asked.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(asked.get());
  // The task posted before the cancel is still queued. Running it now must not call the question.
  window.Pump();
  EXPECT_EQ(shown, 0) << "a question posted before the cancel is not shown after it";
  // This Ask runs on the test thread, where nobody else would pump. It has to return at once,
  // without waiting for an answer.
  EXPECT_FALSE(question.Ask([&] {
    ++shown;
    return true;
  }));
  window.Pump();
  EXPECT_EQ(shown, 0);
}

}  // namespace
