// SPDX-License-Identifier: GPL-3.0-or-later
// What a file transfer asks of the engine: received bytes go to its tap
// instead of the receive ring, and its writes from its own thread wait for
// room as long as it takes, never dropped, and end when stopped or closed.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "tests/serial/engine_fixture.h"
#include "tests/testkit/wait_until.h"

namespace {

using qvtest::EngineTest;
using qvtest::Pattern;
using qvtest::WaitUntil;
using namespace std::chrono_literals;

class RecordingTap : public RxTap {
 public:
  void Received(const uint8_t* bytes, int size) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bytes.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  }
  std::string Bytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
  }

 private:
  std::mutex m_mutex;
  std::string m_bytes;
};

TEST_F(EngineTest, WhileATapIsSetReceivedBytesGoToItAndNotToTheRing) {
  ASSERT_TRUE(OpenAndStart());
  RecordingTap tap;
  m_engine.SetRxTap(&tap);
  ASSERT_TRUE(m_pty.Write(std::string("\x01\x02protocol")));
  ASSERT_TRUE(WaitUntil([&] { return tap.Bytes().size() == 10; }));
  EXPECT_EQ(tap.Bytes(), std::string("\x01\x02protocol"));
  EXPECT_EQ(m_engine.TakeTappedCount(), 10);
  EXPECT_EQ(m_engine.TakeTappedCount(), 0) << "taken once";

  m_engine.SetRxTap(nullptr);
  ASSERT_TRUE(m_pty.Write(std::string("text")));
  ASSERT_TRUE(m_window.WaitForBytes(4));
  const std::vector<uint8_t> shown = m_window.Received();
  EXPECT_EQ(std::string(shown.begin(), shown.end()), "text") << "the tap got none of it";
  EXPECT_EQ(tap.Bytes().size(), 10u);
}

TEST_F(EngineTest, ATransferWriteQueuesEverythingWithinItsRingLimit) {
  ASSERT_TRUE(OpenAndStart());
  const std::vector<uint8_t> file = Pattern(200000, 7);
  constexpr int kLimit = 4096;
  std::atomic<bool> stop{false};
  std::atomic<int> mostPending{0};
  std::atomic<bool> writing{true};
  std::thread watcher([&] {
    while (writing) {
      mostPending = std::max(mostPending.load(), m_engine.TxPending());
      std::this_thread::sleep_for(1ms);
    }
  });
  auto queued = std::async(std::launch::async, [&] {
    return m_engine.EnqueueTxAll(file.data(), static_cast<int>(file.size()), kLimit, stop);
  });
  EXPECT_EQ(m_pty.ReadExactly(file.size()), file);
  EXPECT_EQ(queued.get(), static_cast<int>(file.size()));
  writing = false;
  watcher.join();
  EXPECT_LE(mostPending.load(), kLimit);
  EXPECT_GT(mostPending.load(), 0);
}

// A stalled device holds a transfer's write until the transfer is stopped
// or the port closes; either ends it with what it queued.
TEST_F(EngineTest, ATransferWriteToAStalledDeviceEndsOnStopAndOnClose) {
  const int line = open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(line, 0);
  for (const bool byClose : {false, true}) {
    SCOPED_TRACE(byClose ? "closed" : "stopped");
    ASSERT_TRUE(OpenAndStart());
    ASSERT_EQ(tcflow(line, TCOOFF), 0);
    const std::vector<uint8_t> file = Pattern(300000, 8);
    std::atomic<bool> stop{false};
    auto queued = std::async(std::launch::async, [&] {
      return m_engine.EnqueueTxAll(file.data(), static_cast<int>(file.size()), 8192, stop);
    });
    EXPECT_EQ(queued.wait_for(300ms), std::future_status::timeout) << "it waits for the device";
    if (byClose) {
      Close();
    } else {
      stop = true;
      m_engine.WakeTransferWrites();
    }
    ASSERT_EQ(queued.wait_for(2s), std::future_status::ready);
    const int got = queued.get();
    EXPECT_GT(got, 0);
    EXPECT_LT(got, static_cast<int>(file.size()));
    ASSERT_EQ(tcflow(line, TCOON), 0);
    Close();
  }
  close(line);
}

}  // namespace
