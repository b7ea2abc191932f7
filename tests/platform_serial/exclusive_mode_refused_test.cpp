// SPDX-License-Identifier: GPL-3.0-or-later
// Drivers that refuse TIOCEXCL. A pty supports it, so this executable
// replaces ioctl() and makes TIOCEXCL fail with a chosen errno; every other
// request goes to the real ioctl.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/serial/serial_device.h"
#include "tests/testkit/pty_pair.h"

namespace {

std::atomic<int> g_tiocexclErrno{0};  // 0: TIOCEXCL goes to the driver
std::atomic<int> g_tiocexclCalls{0};

using IoctlFunction = int (*)(int, unsigned long, ...);

IoctlFunction RealIoctl() {
  static const IoctlFunction real = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
  return real;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (request == TIOCEXCL) {
    ++g_tiocexclCalls;
    if (const int err = g_tiocexclErrno.load(); err != 0) {
      errno = err;
      return -1;
    }
  }
  return RealIoctl()(fd, request, argument);
}

namespace {

using platform::SerialDevice;
using platform::SerialOpenStep;
using platform::SerialOpenStepName;

class ExclusiveModeRefused : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.Ok());
    g_tiocexclCalls = 0;
  }
  void TearDown() override { g_tiocexclErrno = 0; }

  qvtest::PtyPair m_pty;
};

TEST_F(ExclusiveModeRefused, UnsupportedOpensWithTheLockAlone) {
  for (const int err : {ENOTTY, EINVAL}) {
    SCOPED_TRACE(std::strerror(err));
    g_tiocexclErrno = err;
    g_tiocexclCalls = 0;
    SerialDevice device;
    EXPECT_TRUE(device.Open(m_pty.SlavePath()));
    EXPECT_EQ(g_tiocexclCalls.load(), 1) << "the refusal was not asked for";
    EXPECT_FALSE(device.LastOpenError().Failed());

    // Without TIOCEXCL the flock still keeps a second opening out.
    SerialDevice second;
    EXPECT_FALSE(second.Open(m_pty.SlavePath()));
    EXPECT_STREQ(SerialOpenStepName(second.LastOpenError().step),
                 SerialOpenStepName(SerialOpenStep::kLock));
    EXPECT_EQ(second.LastOpenError().err, EWOULDBLOCK);
  }
}

TEST_F(ExclusiveModeRefused, OtherErrorsFailTheOpenAndLeaveTheDeviceFree) {
  g_tiocexclErrno = EIO;
  SerialDevice device;
  EXPECT_FALSE(device.Open(m_pty.SlavePath()));
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(g_tiocexclCalls.load(), 1);
  EXPECT_STREQ(SerialOpenStepName(device.LastOpenError().step),
               SerialOpenStepName(SerialOpenStep::kExclusive));
  EXPECT_EQ(device.LastOpenError().err, EIO);

  // The failed opening let go of its descriptor and its flock.
  g_tiocexclErrno = 0;
  EXPECT_TRUE(device.Open(m_pty.SlavePath()));
}

}  // namespace
