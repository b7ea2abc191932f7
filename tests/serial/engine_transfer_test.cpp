// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes through the engine, both ways, against a pty standing for the device.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/serial/engine_fixture.h"
#include "tests/testkit/paced_device.h"

namespace {

using qvtest::EngineTest;
using qvtest::Pattern;
using qvtest::WaitUntil;

TEST_F(EngineTest, DeviceBytesArriveInOrderThroughTheNotification) {
  ASSERT_TRUE(OpenAndStart());
  const std::vector<uint8_t> bytes = Pattern(20000);
  ASSERT_TRUE(m_pty.Write(bytes));
  ASSERT_TRUE(m_window.WaitForBytes(bytes.size()));
  EXPECT_EQ(m_window.Received(), bytes);
  // One notification per batch of reads, each batch at most kBatchBytes,
  // and the handler always ran on the window thread.
  EXPECT_GE(m_window.Notifications(), static_cast<int>(bytes.size() / CMySerialPort::kBatchBytes));
  EXPECT_LE(m_window.LargestBatch(), static_cast<size_t>(CMySerialPort::kBatchBytes));
  EXPECT_EQ(m_window.Thread().OffThreadCalls(), 0);
}

// True when the reader and the writer kept pace throughout a stream: no two
// gathers further apart than a hand-off period (the reader was scheduled in
// time), and every gather but the last a stream's worth (the writer was).
// A run where either was held up says nothing about the hand-off rule.
bool KeptPace(const std::vector<qvtest::GatherRecord>& gathers) {
  for (size_t i = 0; i + 1 < gathers.size(); ++i) {
    if (gathers[i].bytes < static_cast<size_t>(CMySerialPort::kStreamBytes)) return false;
    if (gathers[i + 1].at - gathers[i].at >=
        std::chrono::milliseconds(CMySerialPort::kStreamHandOffMs)) {
      return false;
    }
  }
  return !gathers.empty();
}

// A steady stream at about the fastest line rate (150 000 bytes a second)
// is handed over every kStreamHandOffMs or so rather than at every gather;
// the bytes of its last gathers reach the window although nothing follows.
// The counts are judged by the gathers the reader made, not by the clock, and
// only in a run where the reader and the writer kept pace; a loaded machine
// gets a few runs to keep it.
TEST_F(EngineTest, AFastSteadyStreamIsHandedOverLessOftenAndWhole) {
  ASSERT_TRUE(OpenAndStart());
  constexpr int kRuns = 5;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE(run);
    m_window.Reset();
    const std::vector<uint8_t> bytes = Pattern(150000, 5);
    ASSERT_TRUE(qvtest::WritePaced(m_pty, bytes, 1500, 10));
    ASSERT_TRUE(m_window.WaitForBytes(bytes.size()));
    EXPECT_EQ(m_window.Received(), bytes);
    EXPECT_LE(m_window.LargestBatch(), static_cast<size_t>(CMySerialPort::kBatchBytes));
    // The last hand-off (after the stream's pause) is in before the next run.
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * CMySerialPort::kGatherMs));
    const std::vector<qvtest::GatherRecord> gathers = m_window.Gathers();
    if (!KeptPace(gathers)) continue;
    // Two gathers or more a hand-off, but for the first and the last.
    EXPECT_LE(m_window.Notifications(), static_cast<int>(gathers.size()) / 2 + 2)
        << gathers.size() << " gathers";
    // Each gather of a hand-off keeps the time it was read.
    EXPECT_GE(m_window.MostGathersInABatch(), 2);
    return;
  }
  GTEST_SKIP() << "the reader or the writer was held up in each of " << kRuns << " runs";
}

TEST_F(EngineTest, QueuedBytesReachTheDeviceInOrder) {
  ASSERT_TRUE(OpenAndStart());
  const std::vector<uint8_t> bytes = Pattern(60000, 7);
  for (size_t at = 0; at < bytes.size(); at += 15000) {
    Enqueue(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 15000));
  }
  EXPECT_EQ(m_pty.ReadExactly(bytes.size()), bytes);
  EXPECT_TRUE(m_pty.ReadFor(std::chrono::milliseconds(50)).empty());
}

TEST_F(EngineTest, TransmitRingTakesWhatFitsAndOnlyWhileOpen) {
  const std::vector<uint8_t> bytes = Pattern(65537, 3);
  EXPECT_EQ(Enqueue(bytes), 0);  // no port open
  EXPECT_EQ(TxPending(), 0);

  ASSERT_EQ(Open(), 1);  // threads not started: nothing drains the ring
  OnWindow([&] {
    EXPECT_EQ(m_engine.EnqueueTx(bytes.data(), 0), 0);
    EXPECT_EQ(m_engine.EnqueueTx(bytes.data(), -5), 0);
    EXPECT_EQ(m_engine.EnqueueTx(nullptr, 10), 0);
  });
  EXPECT_EQ(TxPending(), 0);
  // Longer than the ring: what fits is queued and reported, the rest not.
  EXPECT_EQ(Enqueue(bytes), 65536);
  EXPECT_EQ(TxPending(), 65536);
  EXPECT_EQ(Enqueue({1, 2, 3}), 0);  // nothing makes room: refused at once

  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(m_pty.ReadExactly(65536), std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
  EXPECT_TRUE(m_pty.ReadFor(std::chrono::milliseconds(50)).empty());

  EXPECT_GE(Enqueue(bytes), 65536);  // and the last byte too if the writer made room in time
  Close();
  EXPECT_EQ(TxPending(), 0);  // emptied by the close
  EXPECT_EQ(Enqueue(bytes), 0);
  EXPECT_EQ(TxPending(), 0);  // and nothing is queued after it
}

TEST_F(EngineTest, WriterTakesOneBlockPerCycleAndLeavesTheRestQueued) {
  // A second descriptor on the tty, opened before the engine takes it
  // exclusively, stops the line's output: the writer's first block then
  // waits in the driver and the ring keeps the rest.
  const int line = open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(line, 0);
  ASSERT_EQ(Open(), 1);
  ASSERT_EQ(tcflow(line, TCOOFF), 0);
  const std::vector<uint8_t> bytes = Pattern(5000, 9);
  Enqueue(bytes);
  ASSERT_EQ(Start(), 1);
  ASSERT_TRUE(WaitUntil([&] { return TxPending() < 5000; }));
  EXPECT_EQ(TxPending(), 5000 - CMySerialPort::kWriteBlock);
  ASSERT_EQ(tcflow(line, TCOON), 0);
  EXPECT_EQ(m_pty.ReadExactly(bytes.size()), bytes);
  close(line);
}

TEST_F(EngineTest, FullReceiveRingKeepsTheOldestBytesAndDropsTheRest) {
  // Without an owner nobody drains the receive ring.
  int opened = -1;
  OnWindow([&] { opened = m_engine.OpenPort(nullptr, 1, 115200, 'N', 8, 0); });
  ASSERT_EQ(opened, 1);
  ASSERT_EQ(Start(), 1);
  const std::vector<uint8_t> bytes = Pattern(70000, 5);
  ASSERT_TRUE(m_pty.Write(bytes));
  auto ringCount = [&] {
    std::lock_guard<std::mutex> lock(m_engine.m_rxMutex);
    return m_engine.m_rxRing.count;
  };
  ASSERT_TRUE(WaitUntil([&] { return ringCount() == 65536; }));
  std::vector<uint8_t> held;
  {
    std::lock_guard<std::mutex> lock(m_engine.m_rxMutex);
    uint8_t b;
    while (m_engine.m_rxRing.Pop(b)) held.push_back(b);
  }
  EXPECT_EQ(held, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 65536));
}

}  // namespace
