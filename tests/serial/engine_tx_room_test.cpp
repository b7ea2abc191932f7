// SPDX-License-Identifier: GPL-3.0-or-later
// The transmit ring under a device slower than the sends: EnqueueTx waits a
// little for room, queues a block whole or not at all, and reports exactly
// what it queued, so a caller's count matches what the device gets.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/serial/engine_fixture.h"

namespace {

using qvtest::EngineTest;
using qvtest::Pattern;
using qvtest::WaitUntil;

// `stream` cut into blocks of `blockSize`.
std::vector<std::vector<uint8_t>> Blocks(const std::vector<uint8_t>& stream, size_t blockSize) {
  std::vector<std::vector<uint8_t>> blocks;
  for (size_t at = 0; at < stream.size(); at += blockSize) {
    const auto from = stream.begin() + static_cast<long>(at);
    blocks.emplace_back(from, from + static_cast<long>(std::min(blockSize, stream.size() - at)));
  }
  return blocks;
}

TEST_F(EngineTest, AStalledDeviceGetsExactlyTheBlocksEnqueueTxReportsQueued) {
  // A second descriptor on the tty stops the line's output, as a device that
  // stops reading does: the writer's first block waits in the driver.
  const int line = open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(line, 0);
  ASSERT_EQ(Open(), 1);
  ASSERT_EQ(tcflow(line, TCOOFF), 0);
  ASSERT_EQ(Start(), 1);

  // Twice what the ring holds, in blocks that do not divide it evenly.
  constexpr size_t kBlock = 3000;
  const std::vector<std::vector<uint8_t>> blocks = Blocks(Pattern(2 * 65536, 1), kBlock);
  std::vector<uint8_t> accepted;
  int refused = 0;
  for (const std::vector<uint8_t>& block : blocks) {
    const auto before = std::chrono::steady_clock::now();
    const int queued = Enqueue(block);
    if (queued == 0) {
      ++refused;
      // It waited for the writer before it gave up.
      EXPECT_GE(std::chrono::steady_clock::now() - before,
                std::chrono::milliseconds(CMySerialPort::kTxRoomWaitMs));
      continue;
    }
    ASSERT_EQ(queued, static_cast<int>(block.size())) << "a block goes whole or not at all";
    accepted.insert(accepted.end(), block.begin(), block.end());
  }
  EXPECT_GT(refused, 0);
  EXPECT_GE(accepted.size(), 65536u - kBlock);
  EXPECT_EQ(TxPending() + CMySerialPort::kWriteBlock, static_cast<int>(accepted.size()));

  ASSERT_EQ(tcflow(line, TCOON), 0);
  EXPECT_EQ(m_pty.ReadExactly(accepted.size()), accepted);
  EXPECT_TRUE(m_pty.ReadFor(std::chrono::milliseconds(100)).empty()) << "nothing duplicated";
  close(line);
}

TEST_F(EngineTest, ASlowDeviceGetsEveryBlockBecauseEnqueueTxWaitsForRoom) {
  ASSERT_TRUE(OpenAndStart());
  // The device reads at most a kilobyte a millisecond: far slower than the
  // window thread queues, fast enough that a block finds room within the
  // engine's wait.
  const std::vector<std::vector<uint8_t>> blocks = Blocks(Pattern(6 * 65536, 2), 8192);
  std::vector<uint8_t> arrived;
  std::atomic<bool> stop{false};
  std::thread device([&] {
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      uint8_t got[1024];
      const ssize_t n = read(m_pty.Master(), got, sizeof got);
      if (n > 0) arrived.insert(arrived.end(), got, got + n);
    }
  });

  std::vector<uint8_t> accepted;
  size_t refused = 0;
  for (const std::vector<uint8_t>& block : blocks) {
    const int queued = Enqueue(block);
    if (queued == 0) {
      ++refused;  // only when the device's thread got no time for a while
      continue;
    }
    EXPECT_EQ(queued, static_cast<int>(block.size())) << "a block goes whole or not at all";
    accepted.insert(accepted.end(), block.begin(), block.end());
  }
  stop = true;
  device.join();
  // Without the wait, about four blocks in five would find the ring full.
  EXPECT_LE(refused, blocks.size() / 4);

  const std::vector<uint8_t> rest = m_pty.ReadExactly(accepted.size() - arrived.size());
  arrived.insert(arrived.end(), rest.begin(), rest.end());
  EXPECT_EQ(arrived.size(), accepted.size());
  EXPECT_TRUE(arrived == accepted) << "lost, duplicated or out of order";
  EXPECT_TRUE(m_pty.ReadFor(std::chrono::milliseconds(100)).empty()) << "nothing duplicated";
}

// With nothing to make room (the writer paused or not started) a block that
// does not fit is refused at once, and nothing of it is queued.
TEST_F(EngineTest, WithoutARunningWriterABlockThatDoesNotFitIsRefusedWhole) {
  ASSERT_TRUE(OpenAndStart());
  OnWindow([this] { m_engine.SuspendThreads(); });
  EXPECT_EQ(Enqueue(Pattern(65000, 3)), 65000);
  EXPECT_EQ(Enqueue(Pattern(600, 4)), 0);
  EXPECT_EQ(TxPending(), 65000);
  EXPECT_EQ(Enqueue(Pattern(536, 5)), 536);
  EXPECT_EQ(TxPending(), 65536);

  OnWindow([this] { m_engine.ResumeThreads(); });
  std::vector<uint8_t> expected = Pattern(65000, 3);
  const std::vector<uint8_t> last = Pattern(536, 5);
  expected.insert(expected.end(), last.begin(), last.end());
  EXPECT_EQ(m_pty.ReadExactly(expected.size()), expected);
}

}  // namespace
