// SPDX-License-Identifier: GPL-3.0-or-later
// The test fixtures' own promises: a child started for a test dies with it,
// and a port reserved for a server stays out of other sockets' reach.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/testkit/ser2net_server.h"
#include "tests/testkit/spawn_with_output.h"
#include "tests/testkit/wait_until.h"

namespace {

namespace fs = std::filesystem;

class SpawnWithOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv-spawn-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  pid_t Spawn(const char* program) {
    std::string path = program, seconds = "60";
    char* argv[] = {path.data(), seconds.data(), nullptr};
    return qvtest::SpawnWithOutput(argv, environ, dir / "out", dir / "err");
  }

  fs::path dir;
};

// A test that ends (or crashes) leaves no server behind: the child dies with
// the thread that started it.
TEST_F(SpawnWithOutputTest, TheChildDiesWithTheThreadThatStartedIt) {
  pid_t child = -1;
  std::thread([&] { child = Spawn("/bin/sleep"); }).join();
  ASSERT_GT(child, 0);
  int status = 0;
  const bool ended = qvtest::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; },
                                       std::chrono::seconds(10));
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ASSERT_TRUE(ended) << "the child outlived the thread that started it";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(SpawnWithOutputTest, AProgramThatCannotStartIsNoChild) {
  EXPECT_EQ(Spawn("/nonexistent/program"), -1);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child left to reap";
  EXPECT_EQ(errno, ECHILD);
}

sockaddr_in LocalAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// Binds a new socket to 127.0.0.1:`port`; the errno of a failure, 0 on success.
int BindError(int port, bool reuseAddress, bool listens) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (reuseAddress) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = LocalAddress(port);
  int error = 0;
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      (listens && listen(s, 1) != 0)) {
    error = errno;
  }
  close(s);
  return error;
}

// The port stays bound while the reservation lives, so a socket that asks for
// a free port, or binds it plainly, cannot take it between a test's picking
// and its server's listening; the server itself (SO_REUSEADDR) can.
TEST(ReservedLocalPortTest, HoldsThePortForServersThatReuseTheAddress) {
  int port = 0;
  {
    const qvtest::ReservedLocalPort reserved;
    port = reserved.Port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(BindError(port, false, false), EADDRINUSE) << "a plain socket cannot take it";
    EXPECT_EQ(BindError(port, true, true), 0) << "a server can listen on it";
    EXPECT_FALSE(qvtest::LocalPortListens(port));
    // Nobody listens: a connection is refused.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LocalAddress(port);
    EXPECT_NE(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(errno, ECONNREFUSED);
    close(s);
  }
  EXPECT_EQ(BindError(port, false, false), 0) << "released with the reservation";
}

TEST(ReservedLocalPortTest, TwoReservationsNeverShareAPort) {
  const qvtest::ReservedLocalPort first, second;
  ASSERT_GT(first.Port(), 0);
  EXPECT_NE(first.Port(), second.Port());
}

}  // namespace
