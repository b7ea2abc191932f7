// SPDX-License-Identifier: GPL-3.0-or-later
// What the layer asks of a tty driver for DTR, RTS, the break, flow control
// and the modem-line lamps. A pty has no modem lines, so a fake driver
// stands in for them, and the requests are recorded on their way.
#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstring>
#include <mutex>
#include <string>

#include "platform/serial/serial_device.h"
#include "tests/testkit/ioctl_recorder.h"
#include "tests/testkit/pty_pair.h"
#include "tests/testkit/wait_until.h"

namespace {

using platform::ModemLines;
using platform::ModemStatus;
using platform::SerialDevice;
using platform::SerialFlowControl;
using platform::SerialLineSettings;

constexpr int kOut2 = 0x4000;  // TIOCM_OUT2, which glibc's headers leave out

// TakeIoctls() empties the recording, so requests of other kinds are dropped here for good: a
// second Only() for another request would not find them.
std::vector<qvtest::RecordedIoctl> Only(unsigned long request) {
  std::vector<qvtest::RecordedIoctl> matching;
  for (const qvtest::RecordedIoctl& call : qvtest::TakeIoctls()) {
    if (call.request == request) matching.push_back(call);
  }
  return matching;
}

// An argument of another size leaves the result all zeros, and the rate check then fails, as no
// case expects rate 0.
termios2 LineOf(const qvtest::RecordedIoctl& call) {
  termios2 line{};
  if (call.argument.size() == sizeof line) std::memcpy(&line, call.argument.data(), sizeof line);
  return line;
}

class ModemLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.Ok());
    ASSERT_TRUE(m_device.Open(m_pty.SlavePath()));
    // Drops what the opening asked of the driver, so the counts in the tests start with their own
    // calls.
    qvtest::TakeIoctls();
  }
  // Declared before m_device, so the device is destroyed first, while its pty still exists.
  qvtest::PtyPair m_pty;
  SerialDevice m_device;
};

TEST_F(ModemLinesTest, BothLinesChangeInOneRequestThatKeepsTheDriversOtherBits) {
  qvtest::FakeModemDriver driver(m_pty.SlavePath());
  // OUT2 enables a PC UART's interrupt: a TIOCMSET without it would stop the port.
  driver.SetInputLines(kOut2 | TIOCM_CTS);
  // The step from {true, false} to {false, true} flips both lines at once, which two separate
  // requests would show as a state in between.
  const ModemLines cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const ModemLines& lines : cases) {
    SCOPED_TRACE(std::to_string(lines.dtr) + std::to_string(lines.rts));
    EXPECT_TRUE(m_device.SetModemLines(lines));
    const std::vector<qvtest::RecordedIoctl> calls = qvtest::TakeIoctls();
    ASSERT_EQ(calls.size(), 1u);  // no TIOCMBIS/TIOCMBIC pair a board could see apart
    EXPECT_EQ(calls[0].request, static_cast<unsigned long>(TIOCMSET));
    // The request carries the input bits back as well. On x86, DTR alone gives 0x4000 | 0x20 |
    // 0x02 = 0x4022.
    EXPECT_EQ(qvtest::ModemLinesOf(calls[0]),
              kOut2 | TIOCM_CTS | (lines.dtr ? TIOCM_DTR : 0) | (lines.rts ? TIOCM_RTS : 0));
    EXPECT_EQ(driver.OutputLines(), (lines.dtr ? TIOCM_DTR : 0) | (lines.rts ? TIOCM_RTS : 0));
  }
}

// No fake driver is set up here, so the call must report failure and must not send a TIOCMSET
// built without the driver's current bits.
TEST_F(ModemLinesTest, WithoutModemLinesNothingIsSet) {
  EXPECT_FALSE(m_device.SetModemLines({true, true}));
  EXPECT_TRUE(Only(TIOCMSET).empty());
}

TEST_F(ModemLinesTest, BreakStartsAndEnds) {
  EXPECT_TRUE(m_device.SetBreak(true));
  EXPECT_TRUE(m_device.SetBreak(false));
  // Takes the whole recording instead of filtering it, so a stray request between start and end
  // would fail the count.
  const std::vector<qvtest::RecordedIoctl> calls = qvtest::TakeIoctls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].request, static_cast<unsigned long>(TIOCSBRK));
  EXPECT_EQ(calls[1].request, static_cast<unsigned long>(TIOCCBRK));
}

TEST_F(ModemLinesTest, FlowControlAnyRateAndHangUpOnCloseReachTheDriver) {
  struct Case {
    int baudRate;
    SerialFlowControl flow;
    bool dropLinesOnClose;
    unsigned speedCode;
  };
  // All rows go to the same open device, so each must also clear what the row before set: RTS/CTS
  // from 74880 has to be gone at 250000, and XON/XOFF from there at 12000000. 115200 and 50 have
  // speed codes of their own; the other rates need BOTHER, with the number itself in c_ospeed.
  const Case cases[] = {
      {115200, SerialFlowControl::kNone, true, B115200},
      {74880, SerialFlowControl::kRtsCts, true, BOTHER},
      {250000, SerialFlowControl::kXonXoff, false, BOTHER},
      {12000000, SerialFlowControl::kNone, false, BOTHER},
      {50, SerialFlowControl::kNone, true, B50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baudRate);
    SerialLineSettings settings;
    settings.baudRate = c.baudRate;
    settings.flowControl = c.flow;
    settings.dropLinesOnClose = c.dropLinesOnClose;
    ASSERT_TRUE(m_device.ApplyLineSettings(settings));
    const std::vector<qvtest::RecordedIoctl> sets = Only(TCSETS2);
    // One request per call means that rate, flow control and hang-up reach the driver together.
    ASSERT_EQ(sets.size(), 1u);
    const termios2 line = LineOf(sets[0]);
    EXPECT_EQ(line.c_cflag & CBAUD, c.speedCode);
    EXPECT_EQ(line.c_ospeed, static_cast<speed_t>(c.baudRate));
    EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, c.flow == SerialFlowControl::kRtsCts);
    const bool xonXoff = c.flow == SerialFlowControl::kXonXoff;
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), xonXoff ? (IXON | IXOFF) : 0u);
    if (xonXoff) {
      // 0x11 and 0x13 are the usual XON and XOFF characters, DC1 and DC3.
      EXPECT_EQ(line.c_cc[VSTART], 0x11);
      EXPECT_EQ(line.c_cc[VSTOP], 0x13);
    }
    EXPECT_EQ((line.c_cflag & HUPCL) != 0, c.dropLinesOnClose);
    // A pty keeps the rate it is given: read back as the device has it.
    const std::optional<SerialLineSettings> inForce = m_device.LineInForce();
    ASSERT_TRUE(inForce.has_value());
    EXPECT_EQ(inForce->baudRate, c.baudRate);
  }
}

// Records the lamps' reports; any thread.
class LampRecorder final : public platform::LineEvents {
 public:
  void ModemStatusChanged(const ModemStatus& status) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_last = status;
    ++m_reports;
  }
  void ControlRefused(const std::string&) override {}
  bool Saw(const ModemStatus& status) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The count matters: m_last starts out as a default status, so without it Saw({}) would be
    // true before any report came.
    return m_reports > 0 && m_last == status;
  }
  int Reports() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
  }

 private:
  // Guards m_last and m_reports, which the watch writes while the test's thread polls them.
  std::mutex m_mutex;
  ModemStatus m_last;
  int m_reports = 0;
};

TEST(ModemLampsTest, EveryChangeOfTheFarEndsLinesIsReportedWithOrWithoutWaitSupport) {
  for (const bool canWait : {true, false}) {
    SCOPED_TRACE(canWait ? "TIOCMIWAIT" : "polled");
    qvtest::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    qvtest::FakeModemDriver driver(pty.SlavePath(), canWait);
    LampRecorder lamps;
    {
      SerialDevice device;
      ASSERT_TRUE(device.Open(pty.SlavePath()));
      device.WatchLine(&lamps);
      // Waiting for this first report makes sure that the watch has its starting state before the
      // lines change.
      ASSERT_TRUE(qvtest::WaitUntil([&] { return lamps.Saw({}); }));  // first known: all off
      // Each step gives the full set of input lines, not a change to it: TIOCM_RNG alone also
      // turns CTS, DSR and CD off. Every status differs from the one before, so an old report
      // cannot satisfy the wait.
      const struct {
        int bits;
        ModemStatus status;
      } steps[] = {
          {TIOCM_CTS, {true, false, false, false}},
          {TIOCM_CTS | TIOCM_DSR | TIOCM_CD, {true, true, true, false}},
          {TIOCM_RNG, {false, false, false, true}},
          {0, {}},
      };
      for (const auto& step : steps) {
        driver.SetInputLines(step.bits);
        EXPECT_TRUE(qvtest::WaitUntil([&] { return lamps.Saw(step.status); }));
      }
      // Closing ends the watch, also while it sleeps in the driver's wait.
    }
    // The device is destroyed by now but the recorder is not, so a report from a watch still
    // running would be counted.
    const int reports = lamps.Reports();
    driver.SetInputLines(TIOCM_CTS);
    EXPECT_EQ(lamps.Reports(), reports);
  }
}

TEST(ModemLampsTest, APtyWithoutModemLinesIsNotWatched) {
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  LampRecorder lamps;
  SerialDevice device;
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  device.WatchLine(&lamps);
  device.Close();
  // Not even the first all-off report comes, which a watched line would give. The count is read
  // after Close(), when the watch has ended.
  EXPECT_EQ(lamps.Reports(), 0);
}

}  // namespace
