// SPDX-License-Identifier: GPL-3.0-or-later
// Connections to serial servers when the name server is slow, and when the
// server goes silent. getaddrinfo() is replaced for this executable: the name
// kSlowName is held until the test lets it go, then found at 127.0.0.1.
#include "platform/serial/remote/remote_connect.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/serial/remote/remote_port_watch.h"
#include "platform/serial/remote/remote_serial_line.h"
#include "tests/testkit/fake_rfc2217_server.h"
#include "tests/testkit/wait_until.h"
#include "tests/testkit/window_thread.h"

namespace {

constexpr const char* kSlowName = "slow-name-server.test";

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_letGo = false;
int g_lookups = 0;  // lookups of kSlowName begun
int g_running = 0;  // of them, not yet answered

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

GetAddrInfo RealGetAddrInfo() {
  static const GetAddrInfo real = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
  return real;
}

void LetLookupsGo(bool letGo) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_letGo = letGo;
  g_changed.notify_all();
}

int Lookups() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lookups;
}

int RunningLookups() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_running;
}

platform::RemotePortUrl SlowUrl(int port) {
  return *platform::ParseRemotePortUrl("rfc2217://" + std::string(kSlowName) + ":" +
                                       std::to_string(port));
}

class SlowNameServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_letGo = false;
    g_lookups = 0;
  }
  void TearDown() override {
    LetLookupsGo(true);
    ASSERT_TRUE(qvtest::WaitUntil([] { return RunningLookups() == 0; }));
  }
};

TEST_F(SlowNameServerTest, CallersThatAskWhileAHostIsLookedUpShareThatLookup) {
  qvtest::FakeRfc2217Server server({});
  // Each gives up after 100 ms; the lookup they share goes on.
  for (const int port : {server.Port(), server.Port(), server.Port() + 1, server.Port()}) {
    const platform::RemoteConnection connection = platform::ConnectRemote(SlowUrl(port), 100);
    EXPECT_EQ(connection.fd, -1);
    EXPECT_EQ(connection.error.step, platform::SerialOpenStep::kResolve);
    EXPECT_EQ(connection.error.err, ETIMEDOUT);
  }
  EXPECT_EQ(Lookups(), 1);
  EXPECT_EQ(RunningLookups(), 1);

  // Once answered, the next caller looks the name up anew and connects.
  LetLookupsGo(true);
  ASSERT_TRUE(qvtest::WaitUntil([] { return RunningLookups() == 0; }));
  const platform::RemoteConnection connection =
      platform::ConnectRemote(SlowUrl(server.Port()), 10000);
  ASSERT_GE(connection.fd, 0) << connection.error.detail;
  close(connection.fd);
  EXPECT_EQ(Lookups(), 2);
  EXPECT_TRUE(qvtest::WaitUntil([&] { return server.Accepted() == 1; }));
}

TEST_F(SlowNameServerTest, StopDoesNotWaitForAHangingLookupAndTheStoppedWatchTellsNobody) {
  qvtest::FakeRfc2217Server server({});
  std::atomic<int> notices{0};
  qvtest::WindowThread window;
  window.SetHandler([&](unsigned, platform::WPARAM, platform::LPARAM) {
    ++notices;
    return platform::LRESULT{0};
  });
  platform::RemotePortWatch watch;
  const std::string url =
      "rfc2217://" + std::string(kSlowName) + ":" + std::to_string(server.Port());
  ASSERT_TRUE(watch.Start(&window, 1, url, {}));
  ASSERT_TRUE(qvtest::WaitUntil([] { return Lookups() == 1; }));

  // The attempt would give up on the lookup only after its time limit.
  const auto before = std::chrono::steady_clock::now();
  watch.Stop();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, std::chrono::milliseconds(platform::RemoteSerialLine::kOpenTimeoutMs / 4));
  EXPECT_EQ(RunningLookups(), 1);

  // The name found after that leads nowhere: no connection, no notice.
  LetLookupsGo(true);
  ASSERT_TRUE(qvtest::WaitUntil([] { return RunningLookups() == 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(server.Accepted(), 0);
  EXPECT_EQ(notices.load(), 0);
  EXPECT_FALSE(watch.Reached());
}

// Keepalive sends no probes while sent data waits for its acknowledgement,
// so the user timeout alone bounds that case.
TEST(RemoteConnectTest, AServerGoneSilentIsGivenUpWithinTheSilenceLimitDataInFlightOrNot) {
  qvtest::FakeRfc2217Server server({});
  const platform::RemoteConnection connection =
      platform::ConnectRemote(*platform::ParseRemotePortUrl(server.Url()), 2000);
  ASSERT_GE(connection.fd, 0);
  const auto option = [&](int level, int name) {
    int value = 0;
    socklen_t size = sizeof value;
    EXPECT_EQ(getsockopt(connection.fd, level, name, &value, &size), 0);
    return value;
  };
  const int limitMs = platform::kRemoteSilenceLimitMs;
  EXPECT_LE(limitMs, 35000);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), limitMs);
  EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
  const int idleSilenceMs =
      1000 * (option(IPPROTO_TCP, TCP_KEEPIDLE) +
              option(IPPROTO_TCP, TCP_KEEPINTVL) * option(IPPROTO_TCP, TCP_KEEPCNT));
  EXPECT_LE(idleSilenceMs, limitMs);
  close(connection.fd);
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  const bool numericOnly = hints != nullptr && (hints->ai_flags & AI_NUMERICHOST) != 0;
  if (node == nullptr || numericOnly || std::strcmp(node, kSlowName) != 0) {
    return RealGetAddrInfo()(node, service, hints, result);
  }
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    ++g_lookups;
    ++g_running;
    g_changed.wait(lock, [] { return g_letGo; });
  }
  const int status = RealGetAddrInfo()("127.0.0.1", service, hints, result);
  std::lock_guard<std::mutex> lock(g_mutex);
  --g_running;
  return status;
}
