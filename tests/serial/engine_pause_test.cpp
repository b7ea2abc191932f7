// SPDX-License-Identifier: GPL-3.0-or-later
// Pause: both threads stop between cycles and hold no ring lock meanwhile.
#include "tests/serial/engine_fixture.h"

namespace {

using qvtest::EngineTest;
using qvtest::Pattern;

constexpr auto kQuiet = std::chrono::milliseconds(200);

TEST_F(EngineTest, PauseHoldsBothDirectionsUntilResumed) {
  ASSERT_TRUE(OpenAndStart());
  ASSERT_TRUE(m_pty.Write("warm"));  // both threads are past their start
  ASSERT_TRUE(m_window.WaitForBytes(4));
  m_window.ClearReceived();

  OnWindow([this] { m_engine.SuspendThreads(); });
  const std::vector<uint8_t> in = Pattern(3000, 2);
  const std::vector<uint8_t> out = Pattern(3000, 4);
  ASSERT_TRUE(m_pty.Write(in));
  Enqueue(out);
  EXPECT_TRUE(m_pty.ReadFor(kQuiet).empty());
  EXPECT_EQ(m_window.ReceivedCount(), 0u);
  EXPECT_EQ(TxPending(), 3000);

  OnWindow([this] { m_engine.ResumeThreads(); });
  ASSERT_TRUE(m_window.WaitForBytes(in.size()));
  EXPECT_EQ(m_window.Received(), in);
  EXPECT_EQ(m_pty.ReadExactly(out.size()), out);
}

TEST_F(EngineTest, PausingUnderTrafficNeverLeavesARingLocked) {
  // If a thread stopped inside its locked section, the window's drain or its
  // next EnqueueTx would wait forever (the hang guard of OnWindow fails).
  ASSERT_TRUE(OpenAndStart());
  const std::vector<uint8_t> chunk = Pattern(2000, 6);
  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(m_pty.Write(chunk));
    Enqueue(chunk);
    OnWindow([&] {
      m_engine.SuspendThreads();
      { std::lock_guard<std::mutex> lock(m_engine.m_rxMutex); }
      m_engine.EnqueueTx(chunk.data(), 10);
      m_engine.ResumeThreads();
    });
    m_pty.ReadAvailable();
  }
  const size_t expected = 100 * chunk.size();
  ASSERT_TRUE(m_window.WaitForBytes(expected));
  EXPECT_EQ(m_window.ReceivedCount(), expected);  // nothing lost to the pauses
}

TEST_F(EngineTest, CloseWhilePausedEndsTheThreadsAndTheNextOpeningRuns) {
  ASSERT_TRUE(OpenAndStart());
  OnWindow([this] { m_engine.SuspendThreads(); });
  Enqueue(Pattern(100));
  Close();
  ASSERT_TRUE(OpenAndStart());
  ASSERT_TRUE(m_pty.Write("go"));
  ASSERT_TRUE(m_window.WaitForBytes(2));
  Enqueue({1, 2});
  EXPECT_EQ(m_pty.ReadExactly(2), (std::vector<uint8_t>{1, 2}));
}

}  // namespace
