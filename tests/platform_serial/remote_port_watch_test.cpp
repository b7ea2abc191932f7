// SPDX-License-Identifier: GPL-3.0-or-later
// The watch for a serial server that went away: it keeps trying while
// nothing listens, opens the port on its own thread and tells its window once
// the line is agreed and stays open, hands that very line to the next opening
// of the address (the server sees one client, not a probe and then another),
// closes it when stopped unused, and tries a server that lets the opening
// fail less and less often.
#include "platform/serial/remote/remote_port_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/serial_device.h"
#include "tests/testkit/dropping_listener.h"
#include "tests/testkit/fake_rfc2217_server.h"
#include "tests/testkit/ser2net_server.h"
#include "tests/testkit/wait_until.h"
#include "tests/testkit/window_thread.h"

namespace {

constexpr unsigned kReached = 0x4321;
const platform::SerialLineSettings kLine{115200, 8, platform::SerialParity::kEven, 1};

class RemotePortWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.SetHandler([this](unsigned msg, platform::WPARAM, platform::LPARAM) {
      if (msg == kReached) ++m_notices;
      return platform::LRESULT{0};
    });
  }

  const qvtest::ReservedLocalPort m_reserved;
  const int m_port = m_reserved.Port();
  const std::string m_url = "rfc2217://127.0.0.1:" + std::to_string(m_port);
  std::atomic<int> m_notices{0};
  qvtest::WindowThread m_window;
  platform::RemotePortWatch m_watch;
};

TEST_F(RemotePortWatchTest, TheLineAgreedOnItsThreadIsTheOneTheOpeningUses) {
  ASSERT_TRUE(m_watch.Start(&m_window, kReached, m_url, kLine));
  // Two attempts find nobody.
  std::this_thread::sleep_for(
      std::chrono::milliseconds(platform::RemotePortWatch::kRetryMs * 3 / 2));
  EXPECT_FALSE(m_watch.Reached());
  EXPECT_EQ(m_notices.load(), 0);

  qvtest::FakeRfc2217Server server({}, m_port);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return m_notices.load() == 1; }));
  EXPECT_TRUE(m_watch.Reached());
  // The window is told once the line is agreed: its opening sends nothing
  // more and waits for no answer.
  const size_t agreed = server.Requests().size();
  EXPECT_GE(agreed, 4u);  // rate, data bits, parity, stop bits (and flow control)
  platform::SerialDevice device;
  ASSERT_TRUE(device.Open(m_url));
  EXPECT_TRUE(device.ApplyLineSettings(kLine));
  EXPECT_EQ(server.Requests().size(), agreed);
  EXPECT_EQ(server.Accepted(), 1);
  m_watch.Stop();  // the connection is the device's now
  EXPECT_TRUE(device.IsOpen());
  EXPECT_TRUE(server.Connected());
  EXPECT_EQ(m_notices.load(), 1);
}

TEST_F(RemotePortWatchTest, StoppedUnusedItClosesItsConnection) {
  qvtest::FakeRfc2217Server server({}, m_port);
  ASSERT_TRUE(m_watch.Start(&m_window, kReached, m_url, kLine));
  ASSERT_TRUE(qvtest::WaitUntil([&] { return m_watch.Reached() && server.Connected(); }));
  m_watch.Stop();
  EXPECT_FALSE(m_watch.Reached());
  EXPECT_TRUE(qvtest::WaitUntil([&] { return !server.Connected(); }));
  // An opening after that makes its own connection.
  platform::SerialDevice device;
  ASSERT_TRUE(device.Open(m_url));
  EXPECT_EQ(server.Accepted(), 2);
}

// Servers that take the connection but let the opening fail, all watched at
// once: none is ever handed to the window, and each is tried again after 1 s,
// then 2 s (never in a tight loop).
TEST(RemotePortWatchBackOffTest, AServerThatLetsTheOpeningFailIsNeverHandedOverAndTriedLessOften) {
  struct Case {
    std::string name;
    std::unique_ptr<qvtest::FakeRfc2217Server> fake;
    std::unique_ptr<qvtest::DroppingListener> dropping;
    std::string scheme = "rfc2217";
  };
  std::vector<Case> cases;
  cases.push_back({"refuses the option",
                   std::make_unique<qvtest::FakeRfc2217Server>(
                       qvtest::FakeServerBehaviour{false, false, {}, {}}),
                   nullptr});
  cases.push_back({"answers another rate",
                   std::make_unique<qvtest::FakeRfc2217Server>(
                       qvtest::FakeServerBehaviour{true, false, 9600, {}}),
                   nullptr});
  cases.push_back(
      {"says nothing",
       std::make_unique<qvtest::FakeRfc2217Server>(qvtest::FakeServerBehaviour{true, true, {}, {}}),
       nullptr});
  cases.push_back({"closes at once", nullptr, std::make_unique<qvtest::DroppingListener>()});
  cases.push_back(
      {"closes at once, raw TCP", nullptr, std::make_unique<qvtest::DroppingListener>(), "tcp"});
  cases.push_back({"closes after 100 ms, raw TCP", nullptr,
                   std::make_unique<qvtest::DroppingListener>(0, std::chrono::milliseconds(100)),
                   "tcp"});

  std::atomic<int> notices{0};
  qvtest::WindowThread window;
  window.SetHandler([&](unsigned, platform::WPARAM, platform::LPARAM) {
    ++notices;
    return platform::LRESULT{0};
  });
  std::vector<std::unique_ptr<platform::RemotePortWatch>> watches;
  for (Case& c : cases) {
    const int port = c.fake ? c.fake->Port() : c.dropping->Port();
    watches.push_back(std::make_unique<platform::RemotePortWatch>());
    ASSERT_TRUE(watches.back()->Start(&window, kReached,
                                      c.scheme + "://127.0.0.1:" + std::to_string(port), kLine));
  }
  // Attempts at 0 s, after 1 s and then 2 s more (a silent server holds each
  // for its 2 s time limit): three at most within 3.5 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const int accepted = cases[i].fake ? cases[i].fake->Accepted() : cases[i].dropping->Accepted();
    EXPECT_GE(accepted, 1);
    EXPECT_LE(accepted, 3);
    EXPECT_FALSE(watches[i]->Reached());
  }
  EXPECT_EQ(notices.load(), 0);
}

}  // namespace
