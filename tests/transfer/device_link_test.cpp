// SPDX-License-Identifier: GPL-3.0-or-later
// The link over a serial device, on a pty: what comes and goes, the
// deadline, an interrupt from another thread ending a blocked read or
// write, and a device that goes away.
#include "transfer/device_link.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "tests/testkit/pty_pair.h"

namespace {

using transfer::DeviceLink;
using transfer::Link;
using namespace std::chrono_literals;

// A pty whose slave a DeviceLink drives; the test is the device on the master.
struct PtyLink {
  qvtest::PtyPair pty;
  platform::SerialDevice device;
  std::unique_ptr<DeviceLink> link;

  PtyLink() {
    EXPECT_TRUE(pty.Ok());
    EXPECT_TRUE(device.Open(pty.SlavePath()));
    EXPECT_TRUE(device.ApplyLineSettings({115200, 8, platform::SerialParity::kNone, 1}));
    link = std::make_unique<DeviceLink>(device, pty.SlavePath());
  }
};

// Calls link.Interrupt() from another thread once `blocked` has been given
// time to block, and is joined by the test.
std::future<void> InterruptSoon(Link& link) {
  return std::async(std::launch::async, [&link] {
    std::this_thread::sleep_for(100ms);
    link.Interrupt();
  });
}

TEST(DeviceLink, BytesGoBothWaysAndAReadEndsAtItsDeadline) {
  PtyLink p;
  ASSERT_EQ(p.link->Write(std::string("\x01\x00\xff", 3)), Link::Status::kOk);
  EXPECT_EQ(p.pty.ReadExactly(3), (std::vector<uint8_t>{0x01, 0x00, 0xff}));

  ASSERT_TRUE(p.pty.Write(std::string("ab\x00", 3)));
  std::string in = "kept";
  ASSERT_EQ(p.link->Read(in, Link::Clock::now() + 60s), Link::Status::kOk);
  while (in.size() < 7 && p.link->Read(in, Link::Clock::now() + 60s) == Link::Status::kOk) {
  }
  EXPECT_EQ(in, std::string("keptab\x00", 7)) << "appended, never replaced";

  const auto start = Link::Clock::now();
  EXPECT_EQ(p.link->Read(in, start + 80ms), Link::Status::kTimedOut);
  EXPECT_GE(Link::Clock::now() - start, 80ms) << "a read waits for its whole deadline";
  EXPECT_EQ(p.link->Read(in, Link::Clock::now()), Link::Status::kTimedOut)
      << "a deadline that passed looks once and does not wait";
}

TEST(DeviceLink, AReadGivenNoWaitStillTakesWhatHasCome) {
  PtyLink p;
  ASSERT_TRUE(p.pty.Write("x"));
  std::string in;
  // The byte is in the slave's queue once the master's write returned and
  // the line discipline ran; a zero deadline still looks at it.
  ASSERT_TRUE(qvtest::WaitUntil([&] { return p.device.QueuedInput() > 0; }));
  EXPECT_EQ(p.link->Read(in, Link::Clock::now() - 1s), Link::Status::kOk);
  EXPECT_EQ(in, "x");
}

TEST(DeviceLink, AnInterruptEndsABlockedReadOnceAndIsNotLost) {
  PtyLink p;
  std::string in;
  {
    auto interrupter = InterruptSoon(*p.link);
    EXPECT_EQ(p.link->Read(in, Link::Clock::now() + 30s), Link::Status::kInterrupted);
    interrupter.get();
  }
  EXPECT_EQ(p.link->Read(in, Link::Clock::now() + 20ms), Link::Status::kTimedOut)
      << "an interrupt is reported once";

  // One given while nobody waits ends the next call, a read or a write.
  p.link->Interrupt();
  EXPECT_EQ(p.link->Write("y"), Link::Status::kInterrupted);
  EXPECT_EQ(p.link->Write("z"), Link::Status::kOk);
  p.link->Interrupt();
  EXPECT_EQ(p.link->Read(in, Link::Clock::now() + 30s), Link::Status::kInterrupted);
  EXPECT_EQ(p.pty.ReadExactly(1), (std::vector<uint8_t>{'z'}))
      << "the interrupted write sent nothing";
}

TEST(DeviceLink, AnInterruptEndsAWriteHeldByAFullQueue) {
  PtyLink p;
  // Nobody reads the master: the pty's queues fill long before 4 MiB.
  const std::string lots(4u << 20, 'q');
  auto interrupter = InterruptSoon(*p.link);
  EXPECT_EQ(p.link->Write(lots), Link::Status::kInterrupted);
  interrupter.get();
}

TEST(DeviceLink, ADeviceThatGoesAwayFailsReadsAndWritesWithAText) {
  PtyLink p;
  p.pty.CloseMaster();
  std::string in;
  EXPECT_EQ(p.link->Read(in, Link::Clock::now() + 30s), Link::Status::kFailed);
  EXPECT_NE(p.link->ErrorText().find(p.pty.SlavePath()), std::string::npos) << p.link->ErrorText();
  EXPECT_EQ(p.link->Write("w"), Link::Status::kFailed);
  EXPECT_NE(p.link->ErrorText().find(p.pty.SlavePath()), std::string::npos) << p.link->ErrorText();
}

}  // namespace
