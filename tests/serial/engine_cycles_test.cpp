// SPDX-License-Identifier: GPL-3.0-or-later
// Rapid open/close cycles with bytes flowing both ways and pauses between:
// no thread of one opening may survive into the next, nothing may hang.
#include "tests/serial/engine_fixture.h"

namespace {

using qvtest::EngineTest;
using qvtest::Pattern;

constexpr int kCycles = 1000;

TEST_F(EngineTest, ThousandOpenCloseCyclesWithTrafficAndPauses) {
  const std::vector<uint8_t> burst = Pattern(700, 11);
  size_t deviceGot = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    ASSERT_EQ(Open(1, cycle % 2 ? 1382400 : 9600, "NOEMS"[cycle % 5], 8 - cycle % 4, cycle % 3), 1)
        << cycle;
    ASSERT_EQ(Start(), 1) << cycle;

    // Every 50th cycle checks that both directions work in full; the others
    // close while bytes are still on their way.
    const bool check = cycle % 50 == 0;
    if (check) {
      m_pty.ReadAvailable();
      m_window.ClearReceived();
    }
    ASSERT_TRUE(m_pty.Write(burst)) << cycle;
    OnWindow([&] {
      m_engine.EnqueueTx(burst.data(), static_cast<int>(burst.size()));
      if (cycle % 3 == 0) m_engine.SuspendThreads();
    });
    if (cycle % 3 == 0) {
      Enqueue(burst);
      OnWindow([&] { m_engine.ResumeThreads(); });
    }
    if (check) {
      const size_t expectedOut = burst.size() * (cycle % 3 == 0 ? 2 : 1);
      ASSERT_TRUE(m_window.WaitForBytes(burst.size())) << cycle;
      EXPECT_EQ(m_window.Received(), burst) << cycle;
      ASSERT_EQ(m_pty.ReadExactly(expectedOut).size(), expectedOut) << cycle;
    }
    deviceGot += m_pty.ReadAvailable().size();
    Close();
  }
  EXPECT_GT(deviceGot, 0u);
}

}  // namespace
