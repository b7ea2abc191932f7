// The watch for a serial server that went away: it keeps trying while
// nothing listens, tells its window once a connection is made, hands that
// very connection to the next opening of the address (the server sees one
// client, not a probe and then another), and closes it when stopped unused.
#include "platform/serial/remote/remote_port_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/serial/serial_device.h"
#include "tests/testkit/fake_rfc2217_server.h"
#include "tests/testkit/ser2net_server.h"
#include "tests/testkit/wait_until.h"
#include "tests/testkit/window_thread.h"

namespace {

constexpr unsigned kReached = 0x4321;

class RemotePortWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.SetHandler([this](unsigned msg, platform::WPARAM, platform::LPARAM) {
      if (msg == kReached) ++m_notices;
      return platform::LRESULT{0};
    });
  }

  const int m_port = qvtest::FreeLocalPort();
  const std::string m_url = "rfc2217://127.0.0.1:" + std::to_string(m_port);
  std::atomic<int> m_notices{0};
  qvtest::WindowThread m_window;
  platform::RemotePortWatch m_watch;
};

TEST_F(RemotePortWatchTest, TheConnectionMadeIsTheOneTheOpeningUses) {
  ASSERT_TRUE(m_watch.Start(&m_window, kReached, m_url));
  // Two attempts find nobody.
  std::this_thread::sleep_for(
      std::chrono::milliseconds(platform::RemotePortWatch::kRetryMs * 3 / 2));
  EXPECT_FALSE(m_watch.Reached());
  EXPECT_EQ(m_notices.load(), 0);

  qvtest::FakeRfc2217Server server({}, m_port);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return m_notices.load() == 1; }));
  EXPECT_TRUE(m_watch.Reached());
  platform::SerialDevice device;
  ASSERT_TRUE(device.Open(m_url));
  EXPECT_TRUE(device.ApplyLineSettings({9600, 8, platform::SerialParity::kNone, 1}));
  EXPECT_EQ(server.Accepted(), 1);
  m_watch.Stop();  // the connection is the device's now
  EXPECT_TRUE(device.IsOpen());
  EXPECT_TRUE(server.Connected());
  EXPECT_EQ(m_notices.load(), 1);
}

TEST_F(RemotePortWatchTest, StoppedUnusedItClosesItsConnection) {
  qvtest::FakeRfc2217Server server({}, m_port);
  ASSERT_TRUE(m_watch.Start(&m_window, kReached, m_url));
  ASSERT_TRUE(qvtest::WaitUntil([&] { return m_watch.Reached() && server.Connected(); }));
  m_watch.Stop();
  EXPECT_FALSE(m_watch.Reached());
  EXPECT_TRUE(qvtest::WaitUntil([&] { return !server.Connected(); }));
  // An opening after that makes its own connection.
  platform::SerialDevice device;
  ASSERT_TRUE(device.Open(m_url));
  EXPECT_EQ(server.Accepted(), 2);
}

}  // namespace
