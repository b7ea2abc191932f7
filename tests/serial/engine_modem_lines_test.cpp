// DTR and RTS go low at open and are never raised by the engine. A pty has no
// modem lines, so the requests are recorded on their way to the driver.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>

#include "tests/serial/engine_fixture.h"
#include "tests/testkit/ioctl_recorder.h"

namespace {

using qvtest::EngineTest;
using qvtest::RecordedIoctl;
using qvtest::TakeIoctls;

std::vector<RecordedIoctl> ModemRequests() {
  std::vector<RecordedIoctl> modem;
  for (RecordedIoctl& call : TakeIoctls()) {
    if (call.request == TIOCMBIC || call.request == TIOCMBIS || call.request == TIOCMSET) {
      modem.push_back(std::move(call));
    }
  }
  return modem;
}

TEST_F(EngineTest, OpenLowersDtrAndRtsAndNothingRaisesThem) {
  TakeIoctls();
  ASSERT_TRUE(OpenAndStart());
  const std::vector<RecordedIoctl> atOpen = ModemRequests();
  ASSERT_EQ(atOpen.size(), 1u);
  EXPECT_EQ(atOpen[0].request, static_cast<unsigned long>(TIOCMBIC));
  EXPECT_EQ(qvtest::ModemLinesOf(atOpen[0]), TIOCM_DTR | TIOCM_RTS);

  ASSERT_TRUE(m_pty.Write("ping"));
  ASSERT_TRUE(m_window.WaitForBytes(4));
  Enqueue({1, 2, 3});
  ASSERT_EQ(m_pty.ReadExactly(3).size(), 3u);
  OnWindow([this] {
    m_engine.SuspendThreads();
    m_engine.ResumeThreads();
  });
  Close();
  EXPECT_TRUE(ModemRequests().empty());
}

}  // namespace
