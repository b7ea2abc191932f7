// SPDX-License-Identifier: GPL-3.0-or-later
// The serial device layer against real pseudo-terminals: the test holds the
// master side as "the device", the layer opens the slave side.
#include "platform/serial/serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "platform/serial/serial_wake_event.h"
#include "tests/testkit/pty_pair.h"

namespace {

using platform::SerialDevice;
using platform::SerialLineSettings;
using platform::SerialWaitResult;
using qvtest::PtyPair;
using qvtest::WaitUntil;

class SerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.Ok());
    ASSERT_TRUE(m_device.Open(m_pty.SlavePath()));
    ASSERT_TRUE(m_device.ApplyLineSettings(SerialLineSettings{}));
    ASSERT_TRUE(m_wake.Create());
  }

  // The device takes nothing more: output stopped as by XOFF, so every
  // write waits for room that never comes.
  void StopOutput() { ASSERT_EQ(tcflow(m_device.Fd(), TCOOFF), 0); }

  PtyPair m_pty;
  SerialDevice m_device;
  platform::WakeEvent m_wake;
};

TEST(SerialDeviceOpen, RefusesWhatIsNotAnOpenableTerminal) {
  char file[] = "/tmp/qv_not_a_tty_XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  for (const std::string& path :
       std::vector<std::string>{"/dev/qv_missing_device", file, "/dev/null", ""}) {
    SerialDevice device;
    EXPECT_FALSE(device.Open(path)) << path;
    EXPECT_FALSE(device.IsOpen()) << path;
  }
  unlink(file);
}

TEST(SerialDeviceOpen, ComNamesResolveThroughTheMap) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  qvtest::MapComPort(12, pty.SlavePath());
  SerialDevice device;
  EXPECT_TRUE(device.OpenComPort(12));
  device.Close();
  EXPECT_FALSE(device.OpenComPort(13));  // maps to nothing
  qvtest::MapComPort(12, "/dev/qv_missing_device");
  EXPECT_FALSE(device.OpenComPort(12));
  unsetenv("QUILVANE_PORTS");
}

TEST(SerialDeviceOpen, IsExclusiveUntilClosed) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  SerialDevice first;
  ASSERT_TRUE(first.Open(pty.SlavePath()));

  SerialDevice second;
  EXPECT_FALSE(second.Open(pty.SlavePath()));

  // TIOCEXCL is set on the tty while we hold it (root passes it, so the
  // refusal above came from the lock; other users get EBUSY from open).
  const int probe = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (probe < 0) {
    EXPECT_EQ(errno, EBUSY);
  } else {
    int exclusive = 0;
    ASSERT_EQ(ioctl(probe, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
  }

  first.Close();
  if (probe >= 0) {
    int exclusive = 1;
    ASSERT_EQ(ioctl(probe, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);  // released for the next opening
    close(probe);
  }
  EXPECT_TRUE(second.Open(pty.SlavePath()));
}

TEST(SerialDeviceOpen, DeviceLockedByAnotherProgramIsRefused) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const int other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  SerialDevice device;
  EXPECT_FALSE(device.Open(pty.SlavePath()));
  flock(other, LOCK_UN);
  EXPECT_TRUE(device.Open(pty.SlavePath()));
  close(other);
}

TEST_F(SerialDeviceTest, RejectsSettingsOutsideTheLineAndKeepsTheOldOnes) {
  termios before{};
  ASSERT_EQ(tcgetattr(m_pty.Master(), &before), 0);
  const SerialLineSettings bad[] = {
      {0, 8, platform::SerialParity::kNone, 1},    {-9600, 8, platform::SerialParity::kNone, 1},
      {9600, 4, platform::SerialParity::kNone, 1}, {9600, 9, platform::SerialParity::kNone, 1},
      {9600, 8, platform::SerialParity::kNone, 0}, {9600, 8, platform::SerialParity::kNone, 3},
  };
  for (const SerialLineSettings& s : bad) {
    EXPECT_FALSE(m_device.ApplyLineSettings(s))
        << s.baudRate << " " << s.dataBits << " " << s.stopBits;
  }
  termios after{};
  ASSERT_EQ(tcgetattr(m_pty.Master(), &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_FALSE(SerialDevice().ApplyLineSettings(SerialLineSettings{}));  // not open
}

TEST_F(SerialDeviceTest, ModemLinesCannotBeSetOnAPty) {
  // A pty has no DTR or RTS: the driver refuses TIOCMGET, and the layer says
  // so instead of pretending. The requests themselves are checked with a
  // fake driver in the modem-line test.
  errno = 0;
  EXPECT_FALSE(m_device.SetModemLines({}));
  EXPECT_EQ(errno, ENOTTY);
  EXPECT_FALSE(SerialDevice().SetModemLines({}));
  EXPECT_FALSE(SerialDevice().SetBreak(true));
}

TEST_F(SerialDeviceTest, ReadsWhatTheDeviceSentInOrderAndInPieces) {
  ASSERT_TRUE(m_pty.Write("hello"));
  EXPECT_EQ(m_device.WaitForInput(m_wake.Fd()), SerialWaitResult::kInput);
  ASSERT_TRUE(WaitUntil([&] { return m_device.QueuedInput() == 5; }));
  uint8_t buffer[8] = {};
  EXPECT_EQ(m_device.Read(buffer, 2), 2);
  EXPECT_EQ(m_device.QueuedInput(), 3);
  EXPECT_EQ(m_device.Read(buffer + 2, 8), 3);
  EXPECT_EQ(std::string(buffer, buffer + 5), "hello");
  EXPECT_EQ(m_device.Read(buffer, 8), 0);  // nothing waits: no block, no error
  EXPECT_EQ(m_device.Read(buffer, 0), 0);
}

TEST_F(SerialDeviceTest, WakeUpEndsTheWaitAndWins) {
  std::future<SerialWaitResult> waited =
      std::async(std::launch::async, [&] { return m_device.WaitForInput(m_wake.Fd()); });
  m_wake.Signal();
  EXPECT_EQ(waited.get(), SerialWaitResult::kWoken);
  // Both ready: the wake-up is reported first, so an owner that is closing
  // or pausing reads nothing more.
  ASSERT_TRUE(m_pty.Write("x"));
  ASSERT_TRUE(WaitUntil([&] { return m_device.QueuedInput() == 1; }));
  EXPECT_EQ(m_device.WaitForInput(m_wake.Fd()), SerialWaitResult::kWoken);
  m_wake.Drain();
  EXPECT_EQ(m_device.WaitForInput(m_wake.Fd()), SerialWaitResult::kInput);
}

TEST_F(SerialDeviceTest, WithoutAWakeUpTheWaitReturnsAfterASlice) {
  EXPECT_EQ(m_device.WaitForInput(-1), SerialWaitResult::kWoken);
}

// A wait with a time limit ends without input when the time is up, and at
// once when input is there.
TEST_F(SerialDeviceTest, ATimedWaitEndsWhenTheTimeIsUp) {
  std::future<SerialWaitResult> waited =
      std::async(std::launch::async, [&] { return m_device.WaitForInput(m_wake.Fd(), 5); });
  ASSERT_EQ(waited.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waited.get(), SerialWaitResult::kWoken);
  ASSERT_TRUE(m_pty.Write("x"));
  EXPECT_EQ(m_device.WaitForInput(m_wake.Fd(), 5000), SerialWaitResult::kInput);
}

TEST_F(SerialDeviceTest, HangUpEndsReadingAndWritingWithoutWaiting) {
  m_pty.CloseMaster();
  EXPECT_EQ(m_device.WaitForInput(m_wake.Fd()), SerialWaitResult::kHangUp);
  EXPECT_EQ(m_device.WaitForInput(-1), SerialWaitResult::kHangUp);
  uint8_t buffer[4];
  EXPECT_EQ(m_device.Read(buffer, 4), -1);
  const uint8_t byte = 1;
  EXPECT_EQ(m_device.Write(&byte, 1, m_wake.Fd()), 0);
}

TEST_F(SerialDeviceTest, WritesReachTheDevice) {
  std::vector<uint8_t> bytes(3000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(m_device.Write(bytes.data(), static_cast<int>(bytes.size()), m_wake.Fd()), 3000);
  EXPECT_EQ(m_pty.ReadExactly(bytes.size()), bytes);
  EXPECT_EQ(m_device.Write(bytes.data(), 0, m_wake.Fd()), 0);
}

TEST_F(SerialDeviceTest, WriteToAFullDeviceEndsOnWakeUp) {
  StopOutput();
  const uint8_t byte = 0x42;
  std::future<int> written =
      std::async(std::launch::async, [&] { return m_device.Write(&byte, 1, m_wake.Fd()); });
  m_wake.Signal();
  EXPECT_EQ(written.get(), 0);
}

TEST_F(SerialDeviceTest, WriteToAFullDeviceEndsWhenTheRunFlagDrops) {
  StopOutput();
  std::atomic<int> running{1};
  const uint8_t byte = 0x42;
  std::future<int> written =
      std::async(std::launch::async, [&] { return m_device.Write(&byte, 1, -1, &running); });
  running = 0;
  EXPECT_EQ(written.get(), 0);
}

TEST_F(SerialDeviceTest, WriteToAFullDeviceGivesUpAtItsDeadline) {
  // One byte may take 1000 ms + 1000 ms; then it is lost. Nothing else ends
  // this write, so returning at all shows the deadline.
  StopOutput();
  const uint8_t byte = 0x42;
  EXPECT_EQ(m_device.Write(&byte, 1, m_wake.Fd()), 0);
}

TEST_F(SerialDeviceTest, PurgeDiscardsQueuedInput) {
  ASSERT_TRUE(m_pty.Write("stale"));
  ASSERT_TRUE(WaitUntil([&] { return m_device.QueuedInput() == 5; }));
  EXPECT_TRUE(m_device.Purge());
  EXPECT_EQ(m_device.QueuedInput(), 0);
  m_device.Close();
  EXPECT_FALSE(m_device.Purge());
  EXPECT_EQ(m_device.QueuedInput(), -1);
  uint8_t buffer[1];
  EXPECT_EQ(m_device.Read(buffer, 1), -1);
}

}  // namespace
