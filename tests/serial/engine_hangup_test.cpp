// SPDX-License-Identifier: GPL-3.0-or-later
// The device goes away while the port is open: the engine tells its owner
// once, after every byte it read before, whether or not the owner closes the
// port from that notice; a close by the owner itself tells nothing. (A pty
// drops what still waits in its slave's queue when the master closes, so the
// bytes read are a prefix of those written.)
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "tests/serial/engine_fixture.h"
#include "tests/testkit/paced_device.h"
#include "tests/testkit/vanishing_device.h"

namespace {

using qvtest::EngineTest;
using qvtest::MapComPort;
using qvtest::PtyPair;
using qvtest::WaitUntil;

constexpr size_t kBytesBeforeLoss = 96 * 1024;

TEST_F(EngineTest, HangUpWhileDataFlowsIsToldOnceAfterEveryByte) {
  for (const bool ownerCloses : {false, true}) {
    SCOPED_TRACE(ownerCloses ? "the owner closes in its handler" : "the owner closes later");
    PtyPair lost;
    ASSERT_TRUE(lost.Ok());
    MapComPort(1, lost.SlavePath());
    m_window.ClearReceived();
    const int before = m_window.HangUps();
    m_window.CloseOnHangUp(ownerCloses);
    ASSERT_TRUE(OpenAndStart());

    std::string sent;
    {
      qvtest::VanishingDevice device(lost, kBytesBeforeLoss);
      ASSERT_TRUE(WaitUntil([&] { return device.Gone(); }));
      sent = device.Sent();
    }
    ASSERT_TRUE(WaitUntil([&] { return m_window.HangUps() > before; }));
    const std::vector<uint8_t> received = m_window.Received();
    EXPECT_GT(received.size(), 0u);
    ASSERT_LE(received.size(), sent.size());
    const std::vector<uint8_t> sentBytes(sent.begin(), sent.end());
    EXPECT_TRUE(std::equal(received.begin(), received.end(), sentBytes.begin()))
        << "in order, nothing lost between";
    if (ownerCloses) {
      // Closed from inside the notice: the reader gave up its wait for the
      // window and ended.
      EXPECT_TRUE(WaitUntil([&] { return !m_engine.LineHungUp(); }));
    } else {
      EXPECT_TRUE(m_engine.LineHungUp());
    }
    // Nothing more is told or handed over for this opening, however long it
    // stays open: every byte read came before the notice.
    EXPECT_FALSE(
        WaitUntil([&] { return m_window.HangUps() > before + 1; }, std::chrono::milliseconds(300)));
    Close();
    EXPECT_EQ(m_window.HangUps(), before + 1);
    EXPECT_EQ(m_window.ReceivedAtLastHangUp(), received.size());
    EXPECT_EQ(m_window.ReceivedCount(), received.size());
  }
}

// Bytes the reader holds back in a fast stream go to the window before the
// hang-up notice: the ring holds nothing when the notice comes. (Whether the
// device goes while bytes are held depends on timing: a few rounds.)
TEST_F(EngineTest, HangUpRightAfterAFastStreamLeavesNothingInTheRing) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    PtyPair lost;
    ASSERT_TRUE(lost.Ok());
    MapComPort(1, lost.SlavePath());
    m_window.ClearReceived();
    const int before = m_window.HangUps();
    ASSERT_TRUE(OpenAndStart());
    ASSERT_TRUE(qvtest::WritePaced(lost, qvtest::Pattern(30000, round), 1500, 10));
    lost.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return m_window.HangUps() > before; }));
    int left = -1;
    OnWindow([&] {
      std::lock_guard<std::mutex> lock(m_engine.m_rxMutex);
      left = m_engine.m_rxRing.count;
    });
    EXPECT_EQ(left, 0);
    EXPECT_EQ(m_window.ReceivedAtLastHangUp(), m_window.ReceivedCount());
    EXPECT_GT(m_window.ReceivedCount(), 0u);
    Close();
  }
}

TEST_F(EngineTest, CloseByTheOwnerTellsNoHangUp) {
  ASSERT_TRUE(OpenAndStart());
  ASSERT_TRUE(m_pty.Write("hello"));
  ASSERT_TRUE(m_window.WaitForBytes(5));
  Close();
  m_pty.CloseMaster();  // the device goes away after the port was closed
  EXPECT_FALSE(WaitUntil([&] { return m_window.HangUps() > 0; }, std::chrono::milliseconds(300)));
}

}  // namespace
