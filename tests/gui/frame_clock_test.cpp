// SPDX-License-Identifier: GPL-3.0-or-later
// The shared frame clock and the read-only edit that shows its text at the
// clock's next tick while the window is busy with other changes.
#include "platform/gui/frame_clock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "platform/gui/single_line_edit.h"
#include "tests/gui/gui_test_support.h"

namespace {

using platform::detail::FrameClock;
using platform::detail::SingleLineEdit;

// Requests made before a tick run once at it, together; a request of an
// object that is gone, or that was cancelled, does not run.
TEST(FrameClockTest, RunsEachRequestOnceAtTheNextTick) {
  qvtest::App();
  QObject first;
  QObject second;
  auto gone = std::make_unique<QObject>();
  std::vector<std::string> ran;
  FrameClock::Request(&first, [&] { ran.push_back("first, replaced"); });
  FrameClock::Request(&first, [&] { ran.push_back("first"); });
  FrameClock::Request(&second, [&] { ran.push_back("second"); });
  FrameClock::Request(gone.get(), [&] { ran.push_back("gone"); });
  gone.reset();
  QObject cancelled;
  FrameClock::Request(&cancelled, [&] { ran.push_back("cancelled"); });
  FrameClock::Cancel(&cancelled);
  EXPECT_TRUE(FrameClock::Pending());
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(qvtest::WaitUntil([] { return !FrameClock::Pending(); }, 1000));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

// After a quiet time a request is served before anything that waits a frame;
// then ticks keep the frame time apart, and the whole-view frame time while a
// request asks for whole-view frames.
TEST(FrameClockTest, RunsAtOnceAfterAQuietTimeAndThenKeepsThePace) {
  qvtest::App();
  struct Case {
    const char* name;
    FrameClock::Pace pace;
    int gapMs;
  } const cases[] = {
      {"next frame", FrameClock::Pace::kNext, FrameClock::kFrameMs},
      {"whole view", FrameClock::Pace::kWholeView, FrameClock::kWholeViewFrameMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::qWait(2 * FrameClock::kWholeViewFrameMs);  // quiet
    QObject receiver;
    std::vector<std::string> order;
    QElapsedTimer sinceTick;
    qint64 gap = -1;
    FrameClock::Request(&receiver, [&] {
      order.push_back("tick");
      sinceTick.start();
      // The next request, made at the tick, waits for the pace.
      FrameClock::Request(
          &receiver, [&] { gap = sinceTick.elapsed(); }, c.pace);
    });
    QTimer::singleShot(FrameClock::kFrameMs, Qt::PreciseTimer,
                       [&] { order.push_back("a frame later"); });
    ASSERT_TRUE(qvtest::WaitUntil([&] { return order.size() == 2 && gap >= 0; }, 1000));
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "a frame later"}));
    EXPECT_GE(gap, c.gapMs - 1);  // timers count whole milliseconds
  }
}

TEST(SingleLineEditTest, ShowsAtTheTickWhileTheWindowIsBusyAndAtOnceOtherwise) {
  qvtest::App();
  SingleLineEdit counter(nullptr);
  counter.setReadOnly(true);
  counter.SetText("1");  // an idle window: at once
  EXPECT_EQ(counter.text(), "1");

  QObject busy;  // another widget's change waits for the tick
  FrameClock::Request(&busy, [] {});
  counter.SetText("2");
  counter.SetText("3");
  EXPECT_EQ(counter.text(), "1");
  EXPECT_EQ(counter.Text(), "3");  // what it holds counts at once
  ASSERT_TRUE(qvtest::WaitUntil([&] { return counter.text() == "3"; }, 1000));
  EXPECT_EQ(counter.cursorPosition(), 0);

  SingleLineEdit typedInto(nullptr);  // not read-only: never waits
  FrameClock::Request(&busy, [] {});
  typedInto.SetText("now");
  EXPECT_EQ(typedInto.text(), "now");
  ASSERT_TRUE(qvtest::WaitUntil([] { return !FrameClock::Pending(); }, 1000));
}

}  // namespace
