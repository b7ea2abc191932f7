// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cross_thread_send.h"

#include <condition_variable>

namespace platform {

// Shared by the sender and the tasks it posted, which may run after the
// sender has given up, or never.
struct CrossThreadSender::Round {
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;
};

namespace {

// One message on its way: set once its handler has returned.
struct Delivery {
  bool handled = false;
};

}  // namespace

CrossThreadSender::CrossThreadSender() : m_round(std::make_shared<Round>()) {}

CrossThreadSender::~CrossThreadSender() {
  Cancel();
}

std::shared_ptr<CrossThreadSender::Round> CrossThreadSender::CurrentRound() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_round;
}

bool CrossThreadSender::Send(MessageTarget* target, unsigned msg, WPARAM w, LPARAM l) {
  if (target == nullptr) return false;
  const std::shared_ptr<Round> round = CurrentRound();
  {
    std::lock_guard<std::mutex> lock(round->mutex);
    if (round->cancelled) return false;
  }
  const auto delivery = std::make_shared<Delivery>();
  target->PostTask([round, delivery, target, msg, w, l] {
    {
      std::lock_guard<std::mutex> lock(round->mutex);
      if (round->cancelled) return;  // the sender has given up: drop it
    }
    target->HandleMessage(msg, w, l);
    {
      std::lock_guard<std::mutex> lock(round->mutex);
      delivery->handled = true;
    }
    round->changed.notify_all();
  });
  std::unique_lock<std::mutex> lock(round->mutex);
  round->changed.wait(lock, [&] { return delivery->handled || round->cancelled; });
  return delivery->handled;
}

void CrossThreadSender::Cancel() {
  const std::shared_ptr<Round> round = CurrentRound();
  {
    std::lock_guard<std::mutex> lock(round->mutex);
    round->cancelled = true;
  }
  round->changed.notify_all();
}

void CrossThreadSender::Rearm() {
  std::lock_guard<std::mutex> lock(m_mutex);
  bool cancelled;
  {
    std::lock_guard<std::mutex> roundLock(m_round->mutex);
    cancelled = m_round->cancelled;
  }
  // The old round lives on in the tasks still queued, which it keeps dropped.
  if (cancelled) m_round = std::make_shared<Round>();
}

}  // namespace platform
