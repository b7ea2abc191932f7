// SPDX-License-Identifier: GPL-3.0-or-later
// Why an opening failed: the failing step and errno for each cause, and the
// line on standard error that tells the user. Causes that need another
// process (a holder, a user without rights) fork one.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/serial_device.h"
#include "tests/testkit/pty_pair.h"

namespace {

namespace fs = std::filesystem;
using platform::SerialDevice;
using platform::SerialOpenError;
using platform::SerialOpenStep;
using platform::SerialOpenStepName;

void ExpectReason(const SerialOpenError& got, const SerialOpenError& expected) {
  // Steps are compared by name, so a failed check prints words and not enum numbers.
  EXPECT_STREQ(SerialOpenStepName(got.step), SerialOpenStepName(expected.step));
  EXPECT_EQ(got.err, expected.err) << "got \"" << std::strerror(got.err) << "\", expected \""
                                   << std::strerror(expected.err) << "\"";
}

// Root passes TIOCEXCL, so another opening's lock stops it only at the
// flock; other users are turned away by open() itself.
SerialOpenError HeldExclusivelyAnswer() {
  return geteuid() == 0 ? SerialOpenError{SerialOpenStep::kLock, EWOULDBLOCK}
                        : SerialOpenError{SerialOpenStep::kOpen, EBUSY};
}

// A child process holding a device open through the layer until the
// object goes away.
class HoldingChild {
 public:
  // Two pipes join parent and child: the first brings back one byte saying whether the open
  // worked, the second tells the child to finish. If a pipe or the fork fails, Holding() stays
  // false.
  explicit HoldingChild(const std::string& path) {
    int opened[2];
    if (pipe(opened) != 0 || pipe(m_release) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(opened[0]);
      // The child must drop its copy of the write end, or its read below would never see the pipe
      // close and the child would never exit.
      close(m_release[1]);
      SerialDevice device;
      // The byte is sent on failure as well, so the parent gets an answer either way.
      const char ok = device.Open(path) ? 1 : 0;
      (void)!write(opened[1], &ok, 1);
      // No byte is ever sent: the read returns when the parent closes its end.
      char byte;
      (void)!read(m_release[0], &byte, 1);  // until the parent lets go
      // Leaves without running the exit handlers or flushing the stdio buffers copied from the
      // parent. The kernel closes the device with the process.
      _exit(0);
    }
    // With the parent's write end closed, a child that dies before reporting gives end of file
    // here and not an endless wait.
    close(opened[1]);
    close(m_release[0]);
    char ok = 0;
    // Blocks until the child has tried to open the device, so a true Holding() means it is already
    // held when the constructor returns.
    m_holding = m_pid > 0 && read(opened[0], &ok, 1) == 1 && ok == 1;
    close(opened[0]);
  }
  ~HoldingChild() {
    // This has to come before waitpid: the child exits only once the pipe closes. After the wait
    // the child is gone and the device is free again.
    close(m_release[1]);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
  }
  // A copy would close the same pipe end and wait for the same child a second time.
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  bool Holding() const { return m_holding; }

 private:
  pid_t m_pid = -1;
  int m_release[2] = {-1, -1};
  bool m_holding = false;
};

// Opens `path` through the layer in a child that is not root (a child of
// root becomes nobody first). Empty when privileges cannot be dropped here.
std::optional<SerialOpenError> OpenAsUnprivilegedChild(const std::string& path) {
  uid_t uid = 0;
  gid_t gid = 0;
  const bool root = geteuid() == 0;
  if (root) {
    // The ids are copied out before the fork, so the child has only to switch to them.
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return std::nullopt;
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
  int report[2];
  if (pipe(report) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    int answer[3] = {0, 0, 0};  // dropped, step, errno
    // The groups go first, while the process is still root; after setuid it would no longer have
    // the right to change them. A caller that is not root skips all three calls.
    if (!root || (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0)) {
      SerialDevice device;
      // The result is not needed, since the step and errno reported below tell the outcome.
      device.Open(path);
      answer[0] = geteuid() != 0 ? 1 : 0;
      answer[1] = static_cast<int>(device.LastOpenError().step);
      answer[2] = device.LastOpenError().err;
    }
    (void)!write(report[1], answer, sizeof answer);
    _exit(0);
  }
  close(report[1]);
  int answer[3] = {0, 0, 0};
  // A child that ends without writing gives a short read, which counts as no answer.
  const bool got = pid > 0 && read(report[0], answer, sizeof answer) == sizeof answer;
  close(report[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  // The first number stays 0 if the rights could not be dropped, and the step and errno then mean
  // nothing.
  if (!got || answer[0] != 1) return std::nullopt;
  return SerialOpenError{static_cast<SerialOpenStep>(answer[1]), answer[2]};
}

// What a case sets up; torn down when the case ends.
struct Scene {
  Scene() {
    char pattern[] = "/tmp/qv_open_failure_XXXXXX";
    // mkdtemp fills in the pattern in place. On failure the folder stays empty, which the test
    // checks before it arranges anything.
    if (mkdtemp(pattern) != nullptr) folder = pattern;
  }
  ~Scene() {
    // The holders let go here, while the pty still exists: members are destroyed only after this
    // body.
    holder.reset();
    ourHolder.Close();
    if (otherProgram >= 0) close(otherProgram);
    std::error_code ec;
    // The error_code form reports a failure in ec, where the other would throw out of a
    // destructor. The check for an empty folder covers a failed mkdtemp.
    if (!folder.empty()) fs::remove_all(folder, ec);
  }

  fs::path folder;
  qvtest::PtyPair pty;
  SerialDevice ourHolder;
  std::optional<HoldingChild> holder;
  int otherProgram = -1;
};

struct FailureCase {
  const char* name;
  // A function and not a plain string, because the folder and pty names are known only once the
  // scene exists.
  std::function<std::string(Scene&)> arrange;  // returns the path to open
  SerialOpenError expected;
};

TEST(SerialOpenFailure, EachCauseIsReportedWithItsStepAndErrno) {
  const FailureCase cases[] = {
      {"missing path",
       [](Scene& s) { return (s.folder / "no_such_device").string(); },
       {SerialOpenStep::kOpen, ENOENT}},
      {"empty path", [](Scene&) { return std::string(); }, {SerialOpenStep::kOpen, ENOENT}},
      {"regular file",
       [](Scene& s) {
         const fs::path file = s.folder / "plain_file";
         // The temporary stream closes at the end of this statement, so the file is complete
         // before it is opened as a device.
         std::ofstream(file) << "not a tty";
         return file.string();
       },
       {SerialOpenStep::kTerminalCheck, ENOTTY}},
      {"directory", [](Scene& s) { return s.folder.string(); }, {SerialOpenStep::kOpen, EISDIR}},
      {"character device that is not a terminal",
       [](Scene&) { return std::string("/dev/null"); },
       {SerialOpenStep::kTerminalCheck, ENOTTY}},
      {"pty held by another opening in this process",
       [](Scene& s) {
         // EXPECT and not ASSERT, in this and the other lambdas: ASSERT returns without a value,
         // which a function returning a string cannot do.
         EXPECT_TRUE(s.ourHolder.Open(s.pty.SlavePath()));
         return s.pty.SlavePath();
       },
       HeldExclusivelyAnswer()},
      {"pty held by another process",
       [](Scene& s) {
         s.holder.emplace(s.pty.SlavePath());
         EXPECT_TRUE(s.holder->Holding());
         return s.pty.SlavePath();
       },
       HeldExclusivelyAnswer()},
      {"pty flocked by a program that does not use TIOCEXCL",
       [](Scene& s) {
         // Opened directly and without TIOCEXCL, so any user gets past open() and is stopped at
         // the lock. The expected answer therefore does not depend on who runs the test.
         s.otherProgram = open(s.pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
         // A flock belongs to the opening, not to the process, so it also conflicts with a second
         // opening in this same process.
         EXPECT_EQ(flock(s.otherProgram, LOCK_EX | LOCK_NB), 0);
         return s.pty.SlavePath();
       },
       {SerialOpenStep::kLock, EWOULDBLOCK}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so nothing held in one case can make the next fail.
    Scene scene;
    ASSERT_FALSE(scene.folder.empty());
    ASSERT_TRUE(scene.pty.Ok());
    const std::string path = c.arrange(scene);
    SerialDevice device;
    EXPECT_FALSE(device.Open(path));
    EXPECT_FALSE(device.IsOpen());
    ExpectReason(device.LastOpenError(), c.expected);
  }
}

TEST(SerialOpenFailure, AUserWithoutRightsIsToldWhy) {
  struct Case {
    const char* name;
    mode_t mode;    // of the pty's device node
    bool heldByUs;  // this process holds the pty exclusively
    SerialOpenError expected;
  };
  const Case cases[] = {
      // The usual cause on Linux: a user outside the group that owns the port.
      {"no permission on the device", 0000, false, {SerialOpenStep::kOpen, EACCES}},
      // The kernel refuses the open while another opening holds TIOCEXCL.
      {"device held exclusively by another process", 0666, true, {SerialOpenStep::kOpen, EBUSY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // Mode 0666 in the held case rules out EACCES, leaving the exclusive hold as the only cause.
    // Mode 0000 would not stop root, which is why the opening is tried in an unprivileged child.
    ASSERT_EQ(chmod(pty.SlavePath().c_str(), c.mode), 0) << std::strerror(errno);
    // Declared outside the if so that the pty stays held while the child tries to open it.
    SerialDevice holder;
    if (c.heldByUs) {
      ASSERT_TRUE(holder.Open(pty.SlavePath()));
    }
    const std::optional<SerialOpenError> got = OpenAsUnprivilegedChild(pty.SlavePath());
    if (!got) {
      // This leaves the whole test, so the remaining cases are not tried either.
      GTEST_SKIP() << "cannot run a child without root rights here";
    }
    ExpectReason(*got, c.expected);
  }
}

TEST(SerialOpenFailure, DescriptionNamesDeviceStepAndReason) {
  struct Case {
    const char* device;
    SerialOpenError error;
    const char* text;
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", {SerialOpenStep::kOpen, EACCES}, "/dev/ttyUSB0: open: Permission denied"},
      {"/dev/ttyUSB0",
       {SerialOpenStep::kOpen, ENOENT},
       "/dev/ttyUSB0: open: No such file or directory"},
      {"/dev/ttyUSB0",
       {SerialOpenStep::kOpen, EBUSY},
       "/dev/ttyUSB0: open: Device or resource busy"},
      {"/tmp/x",
       {SerialOpenStep::kTerminalCheck, ENOTTY},
       "/tmp/x: terminal check: Inappropriate ioctl for device"},
      {"/dev/ttyS4",
       {SerialOpenStep::kLock, EWOULDBLOCK},
       "/dev/ttyS4: lock (flock): Resource temporarily unavailable"},
      {"/dev/ttyS4",
       {SerialOpenStep::kExclusive, EIO},
       "/dev/ttyS4: exclusive mode (TIOCEXCL): Input/output error"},
      {"COM13", {SerialOpenStep::kLookup, 0}, "COM13: COM name lookup: not mapped to a device"},
  };
  // The reason is the system's text for the errno. The COM name lookup has no errno, so with 0 it
  // brings a text of its own.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DescribeSerialOpenError(c.device, c.error), c.text);
  }
}

TEST(SerialOpenFailure, StandardErrorGetsOneLinePerFailureAndNothingOnSuccess) {
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const std::string missing = "/dev/qv_missing_device";
  struct Case {
    const char* name;
    std::function<bool(SerialDevice&)> open;
    // Empty stands for success: the return value and the last error are both checked against it.
    std::string line;
  };
  const Case cases[] = {
      {"missing path", [&](SerialDevice& d) { return d.Open(missing); },
       "cannot open serial device /dev/qv_missing_device: open: No such file or directory\n"},
      {"COM name mapped to a missing path",
       [&](SerialDevice& d) {
         qvtest::MapComPort(12, missing);
         return d.OpenComPort(12);
       },
       "cannot open serial device /dev/qv_missing_device (COM12): open: No such file or "
       "directory\n"},
      {"COM name mapped to nothing",
       [&](SerialDevice& d) {
         // COM12 is mapped to a working pty, so the failure comes from COM13 missing in the map
         // and not from an empty map.
         qvtest::MapComPort(12, pty.SlavePath());
         return d.OpenComPort(13);
       },
       "cannot open serial device COM13: COM name lookup: not mapped to a device\n"},
      {"success", [&](SerialDevice& d) { return d.Open(pty.SlavePath()); }, ""},
      {"success through a COM name",
       [&](SerialDevice& d) {
         qvtest::MapComPort(12, pty.SlavePath());
         return d.OpenComPort(12);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closed at the end of each round. The last two cases open the same pty, which a device kept
    // open would refuse to the second.
    SerialDevice device;
    testing::internal::CaptureStderr();
    const bool opened = c.open(device);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, c.line);
    EXPECT_EQ(opened, c.line.empty());
    EXPECT_EQ(device.LastOpenError().Failed(), !c.line.empty());
  }
  // The environment belongs to the process, so a mapping left behind would reach later tests.
  unsetenv("QUILVANE_PORTS");
}

TEST(SerialOpenFailure, ASuccessClearsTheLastReason) {
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  SerialDevice device;
  // The same device object must fail first, so that there is a reason to clear.
  ASSERT_FALSE(device.Open("/dev/qv_missing_device"));
  ASSERT_TRUE(device.LastOpenError().Failed());
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  // Compared with a default error: both the step and the errno must be reset.
  ExpectReason(device.LastOpenError(), {});
}

}  // namespace
