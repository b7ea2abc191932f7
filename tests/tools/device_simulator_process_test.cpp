// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator program itself: the device path it prints, each mode on the
// real pseudo-terminal, and how it stops (signals, and its parent's exit).
#include "tests/testkit/device_simulator_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/device_simulator/talker_device.h"

namespace {

using qvtest::DeviceSimulatorProcess;
using namespace std::string_literals;

constexpr char kProgram[] = QV_DEVSIM_PATH;

// The program's side of the simulator's device, opened as the program opens
// a serial port.
class ProgramSide {
 public:
  explicit ProgramSide(const std::string& path)
      : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
  ~ProgramSide() {
    if (m_fd >= 0) close(m_fd);
  }
  bool Ok() const { return m_fd >= 0; }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Writes what the line takes now; how much that was.
  size_t WriteSome(std::string_view bytes) const {
    if (bytes.empty()) return 0;
    const ssize_t n = write(m_fd, bytes.data(), bytes.size());
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Reads until at least `count` bytes came or 3 s passed.
  std::string Read(size_t count) const {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd p{m_fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(m_fd, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int m_fd;
};

TEST(DeviceSimulatorProcessTest, EchoSendsBackEveryByteUnchanged) {
  DeviceSimulatorProcess sim(kProgram, "echo");
  ASSERT_TRUE(sim.Running());
  EXPECT_EQ(sim.SlavePath().rfind("/dev/pts/", 0), 0u) << sim.SlavePath();
  ProgramSide port(sim.SlavePath());
  ASSERT_TRUE(port.Ok());
  // Bytes a cooked line would change: CR, LF, ^C, DEL, and GBK bytes.
  const std::string sent = "a\r\nb\x03\x7f\xC4\xE3\xBA\xC3\x00z"s;
  port.Write(sent);
  EXPECT_EQ(port.Read(sent.size()), sent);
}

// More than the pty and the simulator hold at once: the echo holds back
// rather than dropping bytes while the program is slow to read.
TEST(DeviceSimulatorProcessTest, EchoReturnsALongStreamWhole) {
  DeviceSimulatorProcess sim(kProgram, "echo");
  ASSERT_TRUE(sim.Running());
  ProgramSide port(sim.SlavePath());
  ASSERT_TRUE(port.Ok());
  std::string sent(256 * 1024, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);
  // Everything is written before anything is read, as far as the line takes it.
  const size_t first = port.WriteSome(sent);
  EXPECT_LT(first, sent.size());
  std::string got;
  size_t written = first;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.size() < sent.size() && std::chrono::steady_clock::now() < deadline) {
    written += port.WriteSome(std::string_view(sent).substr(written));
    got += port.Read(1);
  }
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "the echo changed or lost bytes";
}

TEST(DeviceSimulatorProcessTest, TalkerSendsNumberedLinesFromTheFirstOn) {
  DeviceSimulatorProcess sim(kProgram, "talker");
  ASSERT_TRUE(sim.Running());
  ProgramSide port(sim.SlavePath());
  ASSERT_TRUE(port.Ok());
  const std::string expected = devsim::TalkerLine(1) + devsim::TalkerLine(2);
  EXPECT_EQ(port.Read(expected.size()), expected);
}

TEST(DeviceSimulatorProcessTest, DgusAnswersTheVersionRead) {
  DeviceSimulatorProcess sim(kProgram, "dgus");
  ASSERT_TRUE(sim.Running());
  ProgramSide port(sim.SlavePath());
  ASSERT_TRUE(port.Ok());
  port.Write("\x5A\xA5\x03\x81\x00\x01\x5A\xA5\x04\x80\x03\x00\x02"s);
  EXPECT_EQ(port.Read(7), "\x5A\xA5\x04\x81\x00\x01\x31"s);
}

TEST(DeviceSimulatorProcessTest, StopSignalsEndItWithStatusZero) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    DeviceSimulatorProcess sim(kProgram, "talker");
    ASSERT_TRUE(sim.Running());
    const int status = sim.Stop(signal, 2000);
    ASSERT_NE(status, -1) << "still running 2 s after the signal";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// The simulator's parent exits; it is handed to this process (a subreaper),
// which sees it end by itself.
TEST(DeviceSimulatorProcessTest, EndsWhenItsParentExits) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int pidPipe[2];
  ASSERT_EQ(pipe(pidPipe), 0);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    close(pidPipe[0]);
    // The simulator's parent: starts it, waits until it is up (it has
    // printed its device), passes its pid on and exits.
    int out[2];
    if (pipe(out) != 0) _exit(1);
    const pid_t sim = fork();
    if (sim == 0) {
      dup2(out[1], STDOUT_FILENO);
      execl(kProgram, kProgram, "echo", static_cast<char*>(nullptr));
      _exit(127);
    }
    char c = 0;
    while (c != '\n' && read(out[0], &c, 1) == 1) {
    }
    (void)!write(pidPipe[1], &sim, sizeof sim);
    _exit(0);
  }
  close(pidPipe[1]);
  pid_t sim = -1;
  ASSERT_EQ(read(pidPipe[0], &sim, sizeof sim), static_cast<ssize_t>(sizeof sim));
  close(pidPipe[0]);
  ASSERT_EQ(qvtest::WaitForExit(parent, 2000) != -1, true);
  const int status = qvtest::WaitForExit(sim, 3000);
  if (status == -1) kill(sim, SIGKILL);
  ASSERT_NE(status, -1) << "still running 3 s after its parent exited";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(DeviceSimulatorProcessTest, UnknownModeIsRefusedWithUsage) {
  DeviceSimulatorProcess sim(kProgram, "modem");
  EXPECT_FALSE(sim.Running());
  const int status = sim.Wait(2000);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
