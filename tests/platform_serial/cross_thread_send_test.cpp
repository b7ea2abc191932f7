// SPDX-License-Identifier: GPL-3.0-or-later
// The synchronous send from a worker to a window thread, and its cancelling.
#include "platform/cross_thread_send.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "tests/testkit/pty_pair.h"
#include "tests/testkit/window_thread.h"

namespace {

using qvtest::WaitUntil;
using qvtest::WindowThread;

class CrossThreadSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.SetHandler([this](unsigned msg, platform::WPARAM w, platform::LPARAM l) {
      m_lastMsg = msg;
      m_lastW = w;
      m_lastL = l;
      ++m_handled;
      return platform::LRESULT{0};
    });
  }

  // Keeps the window thread busy until the returned promise is set.
  std::promise<void> BlockWindow() {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> started{false};
    m_window.PostTask([released, &started] {
      started = true;
      released.wait();
    });
    EXPECT_TRUE(WaitUntil([&] { return started.load(); }));
    return release;
  }

  WindowThread m_window;
  platform::CrossThreadSender m_sender;
  std::atomic<unsigned> m_lastMsg{0};
  std::atomic<platform::WPARAM> m_lastW{0};
  std::atomic<platform::LPARAM> m_lastL{0};
  std::atomic<int> m_handled{0};
};

TEST_F(CrossThreadSendTest, HandlerRunsOnTheWindowThreadBeforeSendReturns) {
  bool handled = false;
  std::thread worker([&] { handled = m_sender.Send(&m_window, 0x401, 7, -3); });
  worker.join();
  EXPECT_TRUE(handled);
  EXPECT_EQ(m_handled, 1);  // already counted when Send returned
  EXPECT_EQ(m_lastMsg, 0x401u);
  EXPECT_EQ(m_lastW, 7u);
  EXPECT_EQ(m_lastL, -3);
  EXPECT_EQ(m_window.OffThreadCalls(), 0);
}

TEST_F(CrossThreadSendTest, CancelEndsAWaitForABusyWindowAndDropsTheMessage) {
  std::promise<void> release = BlockWindow();
  std::future<bool> sent =
      std::async(std::launch::async, [&] { return m_sender.Send(&m_window, 0x401, 0, 0); });
  ASSERT_TRUE(WaitUntil([&] { return m_window.PostedCount() == 2; }));  // the block, the send
  m_sender.Cancel();
  EXPECT_FALSE(sent.get());
  release.set_value();
  ASSERT_TRUE(m_window.RunSync([] {}));  // everything queued before has run
  EXPECT_EQ(m_handled, 0);
}

TEST_F(CrossThreadSendTest, CancelFromTheWindowThreadItselfFreesTheWorker) {
  // The shape of ClosePort: the window thread cancels, then joins the worker
  // that is waiting for it.
  std::atomic<bool> sent{true};
  std::thread worker;
  ASSERT_TRUE(m_window.RunSync([&] {
    worker = std::thread([&] { sent = m_sender.Send(&m_window, 0x401, 0, 0); });
    ASSERT_TRUE(WaitUntil([&] { return m_window.PostedCount() == 2; }));
    m_sender.Cancel();
    worker.join();
  }));
  EXPECT_FALSE(sent);
  ASSERT_TRUE(m_window.RunSync([] {}));
  EXPECT_EQ(m_handled, 0);
}

TEST_F(CrossThreadSendTest, AfterCancelSendsFailAtOnceUntilRearm) {
  m_sender.Cancel();
  EXPECT_FALSE(m_sender.Send(&m_window, 0x401, 0, 0));
  EXPECT_EQ(m_window.PostedCount(), 0);
  m_sender.Rearm();
  EXPECT_TRUE(m_sender.Send(&m_window, 0x401, 0, 0));
  EXPECT_EQ(m_handled, 1);
}

TEST_F(CrossThreadSendTest, MessageOfACancelledRoundStaysDroppedAfterRearm) {
  std::promise<void> release = BlockWindow();
  std::future<bool> sent =
      std::async(std::launch::async, [&] { return m_sender.Send(&m_window, 0x401, 0, 0); });
  ASSERT_TRUE(WaitUntil([&] { return m_window.PostedCount() == 2; }));
  m_sender.Cancel();
  EXPECT_FALSE(sent.get());
  m_sender.Rearm();  // a new opening starts while the old message is still queued
  release.set_value();
  std::thread worker([&] { EXPECT_TRUE(m_sender.Send(&m_window, 0x401, 0, 0)); });
  worker.join();
  EXPECT_EQ(m_handled, 1);  // only the new round's message
}

TEST_F(CrossThreadSendTest, TargetThatIsGoneNeedsCancelAndNothingRuns) {
  m_window.Stop();  // posts are dropped from now on
  std::future<bool> sent =
      std::async(std::launch::async, [&] { return m_sender.Send(&m_window, 0x401, 0, 0); });
  ASSERT_TRUE(WaitUntil([&] { return m_window.DroppedCount() == 1; }));  // now it waits
  m_sender.Cancel();
  EXPECT_FALSE(sent.get());
  EXPECT_EQ(m_handled, 0);
  EXPECT_FALSE(m_sender.Send(nullptr, 0x401, 0, 0));
}

}  // namespace
