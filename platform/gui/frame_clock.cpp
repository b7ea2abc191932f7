#include "platform/gui/frame_clock.h"

#include <QPointer>
#include <QTimer>
#include <utility>
#include <vector>

namespace platform::detail {

namespace {

struct TickRequest {
  QPointer<QObject> receiver;
  std::function<void()> onTick;
};

class Clock {
 public:
  Clock() {
    m_timer.setSingleShot(true);
    m_timer.setInterval(FrameClock::kFrameMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
  }
  void Request(QObject* receiver, std::function<void()> onTick) {
    for (TickRequest& request : m_requests) {
      if (request.receiver == receiver) {
        request.onTick = std::move(onTick);
        return;
      }
    }
    m_requests.push_back({receiver, std::move(onTick)});
    if (!m_timer.isActive()) m_timer.start();
  }
  void Cancel(QObject* receiver) {
    std::erase_if(m_requests, [receiver](const TickRequest& r) { return r.receiver == receiver; });
    if (m_requests.empty()) m_timer.stop();
  }
  bool Pending() const { return !m_requests.empty(); }

 private:
  // What a tick runs may ask for the next one.
  void Tick() {
    std::vector<TickRequest> due = std::exchange(m_requests, {});
    for (TickRequest& request : due) {
      if (request.receiver) request.onTick();
    }
  }

  QTimer m_timer;
  std::vector<TickRequest> m_requests;
};

Clock& TheClock() {
  static Clock* clock = new Clock;  // lives as long as the application's timers
  return *clock;
}

}  // namespace

void FrameClock::Request(QObject* receiver, std::function<void()> onTick) {
  TheClock().Request(receiver, std::move(onTick));
}

void FrameClock::Cancel(QObject* receiver) {
  TheClock().Cancel(receiver);
}

bool FrameClock::Pending() {
  return TheClock().Pending();
}

}  // namespace platform::detail
