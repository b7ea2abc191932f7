// SPDX-License-Identifier: GPL-3.0-or-later
// DTR and RTS at open: the lines the window asks for (held low unless the
// user raised them), set in one request, and never changed by the engine on
// its own; the far end's lines reach the window as WM_COMM_LINESTATE. A pty
// has no modem lines, so a fake driver stands in and the requests are
// recorded on their way to it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>

#include "tests/serial/engine_fixture.h"
#include "tests/testkit/ioctl_recorder.h"
#include "tests/testkit/wait_until.h"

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

TEST_F(EngineTest, OpenSetsTheAskedLinesInOneRequestAndNothingElseMovesThem) {
  qvtest::FakeModemDriver driver(m_pty.SlavePath());
  const struct {
    platform::ModemLines lines;
    int bits;
  } cases[] = {{{}, 0}, {{true, false}, TIOCM_DTR}, {{true, true}, TIOCM_DTR | TIOCM_RTS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    CMySerialPort::LineControl control;
    control.lines = c.lines;
    OnWindow([&] { m_engine.SetLineControl(control); });
    TakeIoctls();
    ASSERT_TRUE(OpenAndStart());
    const std::vector<RecordedIoctl> atOpen = ModemRequests();
    ASSERT_EQ(atOpen.size(), 1u);
    EXPECT_EQ(atOpen[0].request, static_cast<unsigned long>(TIOCMSET));
    EXPECT_EQ(qvtest::ModemLinesOf(atOpen[0]), c.bits);
    bool hasLines = false;
    OnWindow([&] { hasLines = m_engine.HasModemLines(); });
    EXPECT_TRUE(hasLines);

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
    m_window.ClearReceived();
  }
}

TEST_F(EngineTest, ThePtysMissingModemLinesAreKnownAfterOpening) {
  ASSERT_TRUE(OpenAndStart());
  bool hasLines = true;
  OnWindow([&] { hasLines = m_engine.HasModemLines(); });
  EXPECT_FALSE(hasLines);
}

TEST_F(EngineTest, TheFarEndsLinesReachTheWindowAsPostedLineState) {
  qvtest::FakeModemDriver driver(m_pty.SlavePath());
  ASSERT_TRUE(OpenAndStart());
  driver.SetInputLines(TIOCM_CTS | TIOCM_RNG);
  EXPECT_TRUE(qvtest::WaitUntil([&] {
    CMySerialPort::LineState state;
    OnWindow([&] { state = m_engine.CurrentLineState(); });
    return state.known && state.status == platform::ModemStatus{true, false, false, true};
  }));
  EXPECT_TRUE(qvtest::WaitUntil([&] { return m_window.LineStateMessages() > 0; }));
  Close();
  CMySerialPort::LineState state;
  OnWindow([&] { state = m_engine.CurrentLineState(); });
  EXPECT_FALSE(state.known);
}

}  // namespace
