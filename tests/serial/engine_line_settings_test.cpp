// SPDX-License-Identifier: GPL-3.0-or-later
// The line each row of the window's port-setting tables gives. Two views:
// the termios2 the engine hands the driver (recorded on its way), and the
// line read back from the device side with TCGETS2 (a pty master reports its
// slave's line). A pty keeps everything except the character size and the
// parity enable, which it always reports as 8 bits without parity; those two
// are checked on the request only.
#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>

#include <cstring>

#include "res/port_setting_tables.h"
#include "serial/my_serial_port.h"
#include "tests/testkit/ioctl_recorder.h"
#include "tests/testkit/pty_pair.h"

namespace {

constexpr tcflag_t kPtyOverrides = CSIZE | PARENB;

struct Line {
  termios2 requested{};
  termios2 readBack{};
};

class EngineLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.Ok());
    qvtest::MapComPort(1, m_pty.SlavePath());
  }
  void TearDown() override { unsetenv("QUILVANE_PORTS"); }

  Line LineAfterOpen(int baudRate, char parity, int dataBits, int stopBitsIndex) {
    Line line;
    qvtest::TakeIoctls();
    EXPECT_EQ(m_engine.OpenPort(nullptr, 1, baudRate, parity, dataBits, stopBitsIndex), 1);
    int requests = 0;
    for (const qvtest::RecordedIoctl& call : qvtest::TakeIoctls()) {
      if (call.request != TCSETS2) continue;
      ++requests;
      EXPECT_EQ(call.result, 0);  // the driver took it
      std::memcpy(&line.requested, call.argument.data(), sizeof line.requested);
    }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(ioctl(m_pty.Master(), TCGETS2, &line.readBack), 0);
    m_engine.ClosePort();
    return line;
  }

  // Everything the pty keeps reads back as requested; the line is raw, with
  // no input parity check and no flow control of either kind.
  static void ExpectRawAndKept(const Line& line) {
    const termios2& r = line.readBack;
    EXPECT_EQ(r.c_cflag & ~kPtyOverrides, line.requested.c_cflag & ~kPtyOverrides);
    EXPECT_EQ(r.c_iflag & (INPCK | PARMRK | ISTRIP | IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR),
              0u);
    EXPECT_EQ(r.c_oflag & OPOST, 0u);
    EXPECT_EQ(r.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(r.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(r.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
  }

  qvtest::PtyPair m_pty;
  CMySerialPort m_engine;
};

TEST_F(EngineLineTest, EveryBaudRowIsSetExactly) {
  // The combo's rates, among them 14400, 43000, 12800, 256000 and 1382400,
  // which have no classic speed constant.
  for (int baud : res::kBaudRates) {
    SCOPED_TRACE(testing::Message() << baud);
    const Line line = LineAfterOpen(baud, 'N', 8, 0);
    EXPECT_EQ(line.readBack.c_ospeed, static_cast<speed_t>(baud));
    EXPECT_EQ(line.readBack.c_ispeed, static_cast<speed_t>(baud));
    EXPECT_EQ(line.requested.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    ExpectRawAndKept(line);
  }
}

TEST_F(EngineLineTest, EveryDataBitsRow) {
  const struct {
    int dataBits;
    tcflag_t size;
  } rows[] = {{8, CS8}, {7, CS7}, {6, CS6}, {5, CS5}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.dataBits);
    const Line line = LineAfterOpen(9600, 'N', row.dataBits, 0);
    EXPECT_EQ(line.requested.c_cflag & CSIZE, row.size);
    ExpectRawAndKept(line);
  }
}

TEST_F(EngineLineTest, EveryParityRowAndAnyOtherLetter) {
  const struct {
    char letter;
    tcflag_t bits;  // of PARENB | PARODD | CMSPAR
  } rows[] = {
      {'N', 0},
      {'O', PARENB | PARODD},
      {'E', PARENB},
      {'M', PARENB | CMSPAR | PARODD},  // sticky parity bit 1
      {'S', PARENB | CMSPAR},           // sticky parity bit 0
      {'X', 0},
      {'o', 0},
  };
  for (const auto& row : rows) {
    const Line line = LineAfterOpen(9600, row.letter, 8, 0);
    EXPECT_EQ(line.requested.c_cflag & (PARENB | PARODD | CMSPAR), row.bits) << row.letter;
    EXPECT_EQ(line.readBack.c_cflag & (PARODD | CMSPAR), row.bits & (PARODD | CMSPAR))
        << row.letter;
    ExpectRawAndKept(line);
  }
}

TEST_F(EngineLineTest, EveryStopBitsRowWithOnePointFiveGivingTwo) {
  const struct {
    int index;
    bool twoStopBits;
  } rows[] = {{0, false}, {1, true}, {2, true}, {7, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.index);
    const Line line = LineAfterOpen(9600, 'N', 8, row.index);
    EXPECT_EQ((line.readBack.c_cflag & CSTOPB) != 0, row.twoStopBits);
    ExpectRawAndKept(line);
  }
}

TEST_F(EngineLineTest, LineThatCannotBeSetLeavesThePortOpenWithTheOldOne) {
  const Line before = LineAfterOpen(19200, 'O', 7, 2);
  // Nine data bits: nothing is applied, nothing is reported, the port opens.
  qvtest::TakeIoctls();
  EXPECT_EQ(m_engine.OpenPort(nullptr, 1, 9600, 'N', 9, 0), 1);
  for (const qvtest::RecordedIoctl& call : qvtest::TakeIoctls()) {
    EXPECT_NE(call.request, static_cast<unsigned long>(TCSETS2));
  }
  termios2 after{};
  ASSERT_EQ(ioctl(m_pty.Master(), TCGETS2, &after), 0);
  EXPECT_EQ(after.c_cflag, before.readBack.c_cflag);
  EXPECT_EQ(after.c_ospeed, before.readBack.c_ospeed);
  m_engine.ClosePort();
}

}  // namespace
