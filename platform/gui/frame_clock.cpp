// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/frame_clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace platform::detail {

namespace {

struct TickRequest {
  QPointer<QObject> receiver;
  std::function<void()> onTick;
  FrameClock::Pace pace;
};

class Clock {
 public:
  Clock() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
  }
  void Request(QObject* receiver, std::function<void()> onTick, FrameClock::Pace pace) {
    auto known = std::find_if(m_requests.begin(), m_requests.end(),
                              [receiver](const TickRequest& r) { return r.receiver == receiver; });
    if (known != m_requests.end()) {
      known->onTick = std::move(onTick);
      known->pace = pace;
    } else {
      m_requests.push_back({receiver, std::move(onTick), pace});
    }
    Schedule();
  }
  void Cancel(QObject* receiver) {
    std::erase_if(m_requests, [receiver](const TickRequest& r) { return r.receiver == receiver; });
    if (m_requests.empty()) m_timer.stop();
  }
  bool Pending() const { return !m_requests.empty(); }

 private:
  // The tick comes the frame time after the last one, or at once when that
  // has passed; a request for whole-view frames puts it later, never earlier.
  void Schedule() {
    const bool wholeView = std::any_of(m_requests.begin(), m_requests.end(), [](const auto& r) {
      return r.pace == FrameClock::Pace::kWholeView;
    });
    const qint64 gap = wholeView ? FrameClock::kWholeViewFrameMs : FrameClock::kFrameMs;
    const qint64 since = m_lastTick.isValid() ? m_lastTick.elapsed() : gap;
    const int wait = static_cast<int>(std::max<qint64>(0, gap - since));
    if (m_timer.isActive() && m_timer.remainingTime() >= wait) return;
    m_timer.start(wait);
  }
  // What a tick runs may ask for the next one.
  void Tick() {
    m_lastTick.start();
    std::vector<TickRequest> due = std::exchange(m_requests, {});
    for (TickRequest& request : due) {
      if (request.receiver) request.onTick();
    }
  }

  QTimer m_timer;
  QElapsedTimer m_lastTick;
  std::vector<TickRequest> m_requests;
};

Clock& TheClock() {
  static Clock* clock = new Clock;  // lives as long as the application's timers
  return *clock;
}

}  // namespace

void FrameClock::Request(QObject* receiver, std::function<void()> onTick, Pace pace) {
  TheClock().Request(receiver, std::move(onTick), pace);
}

void FrameClock::Cancel(QObject* receiver) {
  TheClock().Cancel(receiver);
}

bool FrameClock::Pending() {
  return TheClock().Pending();
}

}  // namespace platform::detail
