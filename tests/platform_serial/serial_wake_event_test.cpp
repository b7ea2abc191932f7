// SPDX-License-Identifier: GPL-3.0-or-later
// The eventfd wake-up: level-triggered until drained, never blocking.
#include "platform/serial/serial_wake_event.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(WakeEvent, SignalStaysUntilDrained) {
  platform::WakeEvent wake;
  ASSERT_TRUE(wake.Create());
  ASSERT_GE(wake.Fd(), 0);
  EXPECT_FALSE(Readable(wake.Fd()));
  wake.Signal();
  wake.Signal();
  EXPECT_TRUE(Readable(wake.Fd()));
  EXPECT_TRUE(Readable(wake.Fd()));  // looking does not consume it
  wake.Drain();
  EXPECT_FALSE(Readable(wake.Fd()));
  wake.Drain();  // nothing pending: returns at once
  EXPECT_FALSE(Readable(wake.Fd()));
}

// The reader's gathering wait: a signal ends it (and stays pending for the
// reader's next look), no signal lets it run out.
TEST(WakeEvent, WaitForEndsWithASignalAndLeavesItPending) {
  platform::WakeEvent wake;
  ASSERT_TRUE(wake.Create());
  EXPECT_FALSE(wake.WaitFor(5));
  wake.Signal();
  EXPECT_TRUE(wake.WaitFor(10000));
  EXPECT_TRUE(Readable(wake.Fd()));
  wake.Drain();
  EXPECT_FALSE(wake.WaitFor(0));
  platform::WakeEvent notCreated;
  EXPECT_FALSE(notCreated.WaitFor(1));
}

}  // namespace
