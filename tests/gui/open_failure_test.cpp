// SPDX-License-Identifier: GPL-3.0-or-later
// The box of a port that cannot be opened: its lines for each reason, from
// given facts, and from the system's own answers for a user outside the
// device's group, a device another process holds, and a device that is gone.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "app/open_failure_text.h"
#include "platform/serial/serial_device.h"
#include "tests/gui/gui_test_support.h"
#include "tests/testkit/pty_pair.h"

namespace {

using platform::SerialOpenStep;

// The expected texts take the system's reason from strerror at run time, so they hold whatever
// wording the C library uses for an errno.
std::string Reason(int err) {
  return std::strerror(err);
}

// Made-up errors and facts go straight into FormatOpenFailure, so no device, group or process has
// to exist. The expected texts share one build: the title line, then the device with the step that
// failed and the system's reason, then at most one line of advice picked by the errno.
TEST(OpenFailureText, EachReasonGetsItsLines) {
  // Expected only for EACCES and EPERM, and only when the facts name a group other than root.
  const std::string usermod =
      "设备属于组 dialout，请执行 sudo usermod -aG dialout $USER，然后重新登录";
  const struct {
    // Shows up in the text only when there is no path to name: port 3 with an empty path gives
    // COM3, while a row with a path shows the path.
    int port;
    const char* path;
    platform::SerialOpenError error;
    // The device's group comes first, then the processes holding it as PID and name. Facts that
    // don't fit the errno must leave no trace: the EIO row has both a group and a holder, yet
    // expects no advice.
    app::OpenFailureFacts facts;
    std::string expected;
  } cases[] = {
      {3, "", {SerialOpenStep::kLookup, 0}, {}, "打开串口失败\nCOM3: 没有对应的设备"},
      {1,
       "/dev/ttyUSB0",
       {SerialOpenStep::kOpen, EACCES},
       {"dialout", {}},
       "打开串口失败\n/dev/ttyUSB0: open: " + Reason(EACCES) + "\n" + usermod},
      {1,
       "/dev/ttyUSB0",
       {SerialOpenStep::kOpen, EPERM},
       {"dialout", {}},
       "打开串口失败\n/dev/ttyUSB0: open: " + Reason(EPERM) + "\n" + usermod},
      // No group to join: nothing to advise.
      {1,
       "/dev/ttyS4",
       {SerialOpenStep::kOpen, EACCES},
       {"root", {}},
       "打开串口失败\n/dev/ttyS4: open: " + Reason(EACCES)},
      {1,
       "/dev/ttyS4",
       {SerialOpenStep::kOpen, EACCES},
       {},
       "打开串口失败\n/dev/ttyS4: open: " + Reason(EACCES)},
      {2,
       "/dev/ttyACM0",
       {SerialOpenStep::kOpen, EBUSY},
       {"", {{1234, "minicom"}, {99, "screen"}}},
       "打开串口失败\n/dev/ttyACM0: open: " + Reason(EBUSY) +
           "\n串口正被其他程序占用: minicom (PID 1234), screen (PID 99)"},
      {2,
       "/dev/ttyACM0",
       {SerialOpenStep::kLock, EWOULDBLOCK},
       {},
       "打开串口失败\n/dev/ttyACM0: lock (flock): " + Reason(EWOULDBLOCK) +
           "\n串口正被其他程序占用"},
      {2,
       "/dev/ttyACM0",
       {SerialOpenStep::kExclusive, EBUSY},
       {"", {{7, "cu"}}},
       "打开串口失败\n/dev/ttyACM0: exclusive mode (TIOCEXCL): " + Reason(EBUSY) +
           "\n串口正被其他程序占用: cu (PID 7)"},
      {1,
       "/dev/ttyUSB0",
       {SerialOpenStep::kOpen, ENOENT},
       {},
       "打开串口失败\n/dev/ttyUSB0: open: " + Reason(ENOENT) + "\n设备已不存在（已拔出？）"},
      {1,
       "/dev/ttyUSB0",
       {SerialOpenStep::kOpen, ENXIO},
       {},
       "打开串口失败\n/dev/ttyUSB0: open: " + Reason(ENXIO) + "\n设备已不存在（已拔出？）"},
      {1,
       "/dev/ttyUSB0",
       {SerialOpenStep::kOpen, ENODEV},
       {},
       "打开串口失败\n/dev/ttyUSB0: open: " + Reason(ENODEV) + "\n设备已不存在（已拔出？）"},
      // No well-known fix: the device and the system's reason only.
      {1,
       "/tmp/plain",
       {SerialOpenStep::kTerminalCheck, ENOTTY},
       {},
       "打开串口失败\n/tmp/plain: terminal check: " + Reason(ENOTTY)},
      {1,
       "/dev/ttyUSB0",
       {SerialOpenStep::kOpen, EIO},
       {"dialout", {{5, "x"}}},
       "打开串口失败\n/dev/ttyUSB0: open: " + Reason(EIO)},
      {1,
       "/dev/ttyUSB0",
       {SerialOpenStep::kLock, ENOLCK},
       {"", {{5, "x"}}},
       "打开串口失败\n/dev/ttyUSB0: lock (flock): " + Reason(ENOLCK)},
  };
  for (const auto& c : cases) {
    // The rows have no name of their own, so the expected text tells which one failed.
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(qvtest::ToUtf8(app::FormatOpenFailure(c.port, c.path, c.error, c.facts)), c.expected);
  }
}

// What a failed opening of `path` shows, from the system's facts.
std::string BoxTextFor(const std::string& path) {
  platform::SerialDevice device;
  // This word matches none of the expected texts, so an opening that succeeds against expectation
  // fails the caller's comparison.
  if (device.Open(path)) return "opened";
  // The facts are gathered here, after the failure, so a process that should be named as the
  // holder must still be alive at this point.
  return qvtest::ToUtf8(app::FormatOpenFailure(
      1, path, device.LastOpenError(), app::GatherOpenFailureFacts(path, device.LastOpenError())));
}

// Runs `work` in a child process and returns what it wrote to the pipe.
template <class Work>
std::string InChild(Work work) {
  // The child writes to out[1] and the parent reads from out[0]. Running the work in a child keeps
  // changes such as a dropped user id out of the test process.
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    const std::string text = work();
    (void)!write(out[1], text.data(), text.size());
    // _exit leaves without running exit handlers or flushing stdio buffers copied from the parent,
    // and keeps the child from returning into the test runner.
    _exit(0);
  }
  // The parent's own copy of the write end has to go first; while it is open, the read loop below
  // would never see the end of the pipe.
  close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(out[0]);
  // Reaps the child only after the pipe is drained. Waiting first could hang both sides if the
  // child blocked on a full pipe.
  waitpid(child, nullptr, 0);
  return text;
}

TEST(OpenFailureFromTheSystem, UserOutsideTheDevicesGroupIsToldToJoinIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a user outside the group";
  const group* dialout = getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no group dialout";
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // Owner root, group dialout and mode 0660 leave other users no access, so a user outside the
  // group gets EACCES from open.
  ASSERT_EQ(chown(pty.SlavePath().c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0660), 0);
  // The order of the three calls matters: clearing the groups and setting the group id need root,
  // which setuid gives up.
  const std::string text = InChild([&] {
    // Drop to nobody, in no group of the device.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
      return std::string("cannot drop to nobody");
    }
    // Both the opening and the gathering of facts run as nobody, so the group's name has to be
    // found without root's rights.
    return BoxTextFor(pty.SlavePath());
  });
  EXPECT_EQ(text, "打开串口失败\n" + pty.SlavePath() + ": open: " + Reason(EACCES) +
                      "\n设备属于组 dialout，请执行 sudo usermod -aG dialout $USER，然后重新登录");
}

TEST(OpenFailureFromTheSystem, DeviceHeldByAnotherProcessNamesIt) {
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // Two one-way signals: the holder reports on ready that it has tried the device, and the test
  // ends the holder by closing its end of release.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    // If the holder kept this copy of the write end, its read on release would not end when the
    // test closes the other one.
    close(release[1]);
    platform::SerialDevice device;
    const char answer = device.Open(pty.SlavePath()) ? 'y' : 'n';
    (void)!write(ready[1], &answer, 1);
    char none;
    (void)!read(release[0], &none, 1);  // until the test closes its end
    _exit(0);
  }
  // With this copy closed, a holder that dies before answering makes the read below return 0 and
  // fail the test instead of blocking it.
  close(ready[1]);
  close(release[0]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  std::string name;
  {
    // The holder is a fork of this test, so its name is that of the test binary. It is read from
    // the kernel, which cuts long names short, rather than written out here.
    std::ifstream comm("/proc/" + std::to_string(holder) + "/comm");
    std::getline(comm, name);
  }
  // Must come before release is closed, while the holder still has the device open.
  const std::string text = BoxTextFor(pty.SlavePath());
  // Ends the holder's blocking read so that it exits; waitpid below would otherwise wait forever.
  close(release[1]);
  close(ready[0]);
  waitpid(holder, nullptr, 0);
  // Root passes the exclusive mode, so the advisory lock refuses it.
  const std::string refused =
      geteuid() == 0 ? "lock (flock): " + Reason(EWOULDBLOCK) : "open: " + Reason(EBUSY);
  EXPECT_EQ(text, "打开串口失败\n" + pty.SlavePath() + ": " + refused +
                      "\n串口正被其他程序占用: " + name + " (PID " + std::to_string(holder) + ")");
}

TEST(OpenFailureFromTheSystem, DeviceThatIsGoneSaysSo) {
  // Nothing creates this path, so the failure comes from open itself, with ENOENT.
  const std::string path = "/dev/quilvane-no-such-device";
  EXPECT_EQ(BoxTextFor(path),
            "打开串口失败\n" + path + ": open: " + Reason(ENOENT) + "\n设备已不存在（已拔出？）");
}

}  // namespace
