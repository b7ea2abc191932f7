// What the layer asks of the driver for DTR and RTS. A pty has no modem
// lines and refuses the request, so the request is recorded on its way.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "platform/serial/serial_device.h"
#include "tests/testkit/ioctl_recorder.h"
#include "tests/testkit/pty_pair.h"

namespace {

TEST(SerialDeviceModemLines, LowerAsksToClearDtrAndRtsOnTheDevice) {
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  platform::SerialDevice device;
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  qvtest::TakeIoctls();
  EXPECT_FALSE(device.LowerModemLines());  // the pty refuses
  const std::vector<qvtest::RecordedIoctl> calls = qvtest::TakeIoctls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].fd, device.Fd());
  EXPECT_EQ(calls[0].request, static_cast<unsigned long>(TIOCMBIC));
  EXPECT_EQ(qvtest::ModemLinesOf(calls[0]), TIOCM_DTR | TIOCM_RTS);
}

TEST(SerialDeviceModemLines, OtherCallsLeaveTheLinesAlone) {
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  qvtest::TakeIoctls();
  {
    platform::SerialDevice device;
    ASSERT_TRUE(device.Open(pty.SlavePath()));
    ASSERT_TRUE(device.ApplyLineSettings(platform::SerialLineSettings{}));
    device.Purge();
  }
  const std::vector<qvtest::RecordedIoctl> calls = qvtest::TakeIoctls();
  ASSERT_EQ(calls.size(), 1u);  // the line request, seen by the recorder
  for (const qvtest::RecordedIoctl& call : calls) {
    EXPECT_NE(call.request, static_cast<unsigned long>(TIOCMBIC));
    EXPECT_NE(call.request, static_cast<unsigned long>(TIOCMBIS));
    EXPECT_NE(call.request, static_cast<unsigned long>(TIOCMSET));
  }
}

}  // namespace
