// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, starting, closing and destroying the engine, including the ways
// shutdown can meet a reader that waits for the window thread.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "tests/serial/engine_fixture.h"

namespace {

using qvtest::EngineTest;
using qvtest::MapComPort;
using qvtest::Pattern;
using qvtest::PtyPair;
using qvtest::WaitUntil;

TEST_F(EngineTest, OpenFailsWithZeroWhenNoDeviceAnswers) {
  setenv("QUILVANE_PORTS", "COM1=/dev/qv_missing_device;COM2=/dev/null", 1);
  for (int port : {1, 2, 0, -1, 256}) {
    EXPECT_EQ(Open(port), 0) << port;
    EXPECT_EQ(Start(), 0) << port;  // nothing to start on
  }
  EXPECT_EQ(Open(201), 0);  // COM201 maps to nothing
}

TEST_F(EngineTest, HighPortNumbersOpenLikeLowOnes) {
  for (int port : {9, 10, 99, 255}) {
    SCOPED_TRACE(testing::Message() << port);
    MapComPort(port, m_pty.SlavePath());
    EXPECT_EQ(Open(port), 1);
    Close();
  }
}

TEST_F(EngineTest, PortHeldByAnotherEngineCannotBeOpened) {
  ASSERT_TRUE(OpenAndStart());
  CMySerialPort other;
  EXPECT_EQ(other.OpenPort(nullptr, 1, 9600, 'N', 8, 0), 0);
  Close();
  EXPECT_EQ(other.OpenPort(nullptr, 1, 9600, 'N', 8, 0), 1);
  other.ClosePort();
}

TEST_F(EngineTest, ThreadsStartOncePerOpening) {
  EXPECT_EQ(Start(), 0);  // no port
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(Start(), 1);
  EXPECT_EQ(Start(), 0);  // already running
  Close();
  EXPECT_EQ(Start(), 0);
  ASSERT_TRUE(OpenAndStart());
  ASSERT_TRUE(m_pty.Write("after"));
  EXPECT_TRUE(m_window.WaitForBytes(5));
}

TEST_F(EngineTest, CloseWithNothingOpenLeavesTheEngineUsable) {
  Close();
  Close();
  EXPECT_EQ(TxPending(), 0);
  ASSERT_TRUE(OpenAndStart());
  Enqueue({1, 2, 3});
  EXPECT_EQ(m_pty.ReadExactly(3), (std::vector<uint8_t>{1, 2, 3}));
}

// The window thread is busy while the reader waits in its send; the window
// then closes the port before it ever gets to the notification. Closing must
// end the reader's wait instead of joining it forever.
TEST_F(EngineTest, CloseWhileTheReaderWaitsForTheWindowDoesNotDeadlock) {
  ASSERT_TRUE(OpenAndStart());
  const int postedBefore = m_window.Thread().PostedCount();
  std::atomic<bool> closed{false};
  m_window.Thread().PostTask([&] {
    // The reader's notification is queued behind this task.
    ASSERT_TRUE(WaitUntil([&] { return m_window.Thread().PostedCount() >= postedBefore + 2; }));
    m_engine.ClosePort();
    closed = true;
  });
  ASSERT_TRUE(m_pty.Write("data"));
  ASSERT_TRUE(WaitUntil([&] { return closed.load(); }));
  OnWindow([] {});                         // the queued notification has had its turn
  EXPECT_EQ(m_window.Notifications(), 0);  // dropped: its round was cancelled
  ASSERT_TRUE(OpenAndStart());
  ASSERT_TRUE(m_pty.Write("next"));
  ASSERT_TRUE(m_window.WaitForBytes(4));
  EXPECT_EQ(m_window.Received(), (std::vector<uint8_t>{'n', 'e', 'x', 't'}));
}

TEST_F(EngineTest, DestroyingAnOpenEngineStopsItsThreadsFirst) {
  // The same shape as window destruction: the engine goes away on the window
  // thread while its reader waits for that thread.
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  MapComPort(3, pty.SlavePath());
  auto engine = std::make_unique<CMySerialPort>();
  qvtest::RxWindow window(*engine);
  std::atomic<bool> destroyed{false};
  ASSERT_TRUE(window.Thread().RunSync([&] {
    ASSERT_EQ(engine->OpenPort(window.Target(), 3, 9600, 'N', 8, 0), 1);
    ASSERT_EQ(engine->StartThreads(), 1);
  }));
  const int postedBefore = window.Thread().PostedCount();
  window.Thread().PostTask([&] {
    ASSERT_TRUE(WaitUntil([&] { return window.Thread().PostedCount() >= postedBefore + 2; }));
    engine.reset();
    destroyed = true;
  });
  ASSERT_TRUE(pty.Write("data"));
  ASSERT_TRUE(WaitUntil([&] { return destroyed.load(); }));
  window.Thread().Stop();
  // The port is free again: no thread of the old engine holds it.
  CMySerialPort next;
  EXPECT_EQ(next.OpenPort(nullptr, 3, 9600, 'N', 8, 0), 1);
}

TEST_F(EngineTest, OpeningAnOpenEngineEndsTheOldOpeningFirst) {
  PtyPair second;
  ASSERT_TRUE(second.Ok());
  setenv("QUILVANE_PORTS", ("COM1=" + m_pty.SlavePath() + ";COM2=" + second.SlavePath()).c_str(),
         1);
  ASSERT_TRUE(OpenAndStart());
  Enqueue(Pattern(100));
  ASSERT_EQ(m_pty.ReadExactly(100).size(), 100u);

  ASSERT_EQ(Open(2), 1);  // no ClosePort in between
  // The first device is free again: no thread of the old opening holds it.
  CMySerialPort probe;
  EXPECT_EQ(probe.OpenPort(nullptr, 1, 9600, 'N', 8, 0), 1);
  probe.ClosePort();

  ASSERT_EQ(Start(), 1);
  const std::vector<uint8_t> bytes = Pattern(3000, 1);
  ASSERT_TRUE(second.Write(bytes));
  ASSERT_TRUE(m_window.WaitForBytes(bytes.size()));
  EXPECT_EQ(m_window.Received(), bytes);
  Enqueue(bytes);
  EXPECT_EQ(second.ReadExactly(bytes.size()), bytes);
}

TEST_F(EngineTest, HungUpDeviceLeavesThePortClosableAndReopenable) {
  ASSERT_TRUE(OpenAndStart());
  ASSERT_TRUE(m_pty.Write("before"));
  ASSERT_TRUE(m_window.WaitForBytes(6));

  m_pty.CloseMaster();  // the adapter is pulled
  ASSERT_TRUE(WaitUntil([&] { return m_engine.LineHungUp(); }));
  Enqueue(Pattern(5000));  // writes fail at once; nothing waits for a deadline
  ASSERT_TRUE(WaitUntil([&] { return TxPending() == 0; }));
  Close();
  EXPECT_FALSE(m_engine.LineHungUp());

  PtyPair replugged;
  ASSERT_TRUE(replugged.Ok());
  MapComPort(1, replugged.SlavePath());
  m_window.ClearReceived();
  ASSERT_TRUE(OpenAndStart());
  ASSERT_TRUE(replugged.Write("after"));
  ASSERT_TRUE(m_window.WaitForBytes(5));
  EXPECT_EQ(m_window.Received(), (std::vector<uint8_t>{'a', 'f', 't', 'e', 'r'}));
  Enqueue({9, 8, 7});
  EXPECT_EQ(replugged.ReadExactly(3), (std::vector<uint8_t>{9, 8, 7}));
}

// Holds the process's descriptor limit at the next free descriptor, so that
// nothing new can be opened until it is restored.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    getrlimit(RLIMIT_NOFILE, &m_saved);
    const int next = open("/dev/null", O_RDONLY);  // the lowest free descriptor
    if (next >= 0) close(next);
    rlimit tight = m_saved;
    tight.rlim_cur = static_cast<rlim_t>(next);
    m_ok = next >= 0 && setrlimit(RLIMIT_NOFILE, &tight) == 0;
  }
  ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &m_saved); }
  bool Ok() const { return m_ok; }

 private:
  rlimit m_saved{};
  bool m_ok = false;
};

std::vector<std::u16string> g_messages;
void RecordMessage(const std::u16string& text) {
  g_messages.push_back(text);
}

TEST(EngineConstruction, ReportsEachWakeObjectThatCannotBeMadeAndStillWorks) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  MapComPort(1, pty.SlavePath());
  g_messages.clear();
  const auto savedHook = CMySerialPort::s_showMessage;
  CMySerialPort::s_showMessage = RecordMessage;
  std::unique_ptr<CMySerialPort> engine;
  // A sanitizer's runtime needs descriptors of its own the first time it
  // checks a type at a call site; one engine made beforehand lets it.
  { CMySerialPort warmUp; }
  {
    NoFreeDescriptors limit;
    ASSERT_TRUE(limit.Ok());
    engine = std::make_unique<CMySerialPort>();
  }
  CMySerialPort::s_showMessage = savedHook;
  EXPECT_EQ(g_messages, (std::vector<std::u16string>{u"建立事件失败!", u"建立事件失败!"}));

  // Without wake-ups the threads poll in slices: traffic, pause and close
  // still work.
  qvtest::RxWindow window(*engine);
  auto onWindow = [&](std::function<void()> work) {
    ASSERT_TRUE(window.Thread().RunSync(std::move(work)));
  };
  onWindow([&] {
    ASSERT_EQ(engine->OpenPort(window.Target(), 1, 9600, 'N', 8, 0), 1);
    ASSERT_EQ(engine->StartThreads(), 1);
  });
  ASSERT_TRUE(pty.Write("in"));
  ASSERT_TRUE(window.WaitForBytes(2));
  const std::vector<uint8_t> out = {'o', 'u', 't'};
  onWindow([&] { engine->EnqueueTx(out.data(), 3); });
  EXPECT_EQ(pty.ReadExactly(3), out);
  onWindow([&] { engine->SuspendThreads(); });
  onWindow([&] { engine->ResumeThreads(); });
  ASSERT_TRUE(pty.Write("again"));
  ASSERT_TRUE(window.WaitForBytes(7));
  onWindow([&] { engine->ClosePort(); });
  window.Thread().Stop();
}

}  // namespace
