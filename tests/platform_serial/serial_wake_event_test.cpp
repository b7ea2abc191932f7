// The eventfd wake-up: level-triggered until drained, never blocking.
#include "platform/serial_wake_event.h"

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

}  // namespace
