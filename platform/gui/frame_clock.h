// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One clock for whatever the windows show at frame rate: the changes that
// widgets ask to make at the next tick are made together, so they reach the
// screen in one paint of the window instead of one paint each.
#include <QObject>
#include <functional>

namespace platform::detail {

class FrameClock {
 public:
  static constexpr int kFrameMs = 16;  // about one frame of a 60 Hz screen
  // The least time between ticks while a request replaces everything its
  // widget shows: at a stream that fast, a frame more a second shows no
  // line the eye could read, and costs a whole repaint.
  static constexpr int kWholeViewFrameMs = 40;  // 25 a second

  enum class Pace {
    kNext,       // at the next tick: at once after a quiet time, else kFrameMs after the last
    kWholeView,  // the same, but kWholeViewFrameMs after the last tick
  };

  // Runs `onTick` at the next tick, once however often it is asked for
  // until then; forgotten if `receiver` goes away first.
  static void Request(QObject* receiver, std::function<void()> onTick, Pace pace = Pace::kNext);
  static void Cancel(QObject* receiver);  // its request, if any, is dropped
  static bool Pending();                  // a tick is coming
};

}  // namespace platform::detail
