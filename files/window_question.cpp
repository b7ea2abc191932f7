// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/window_question.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace files {

// Shared with the posted task, which may run after the question is gone.
struct WindowQuestion::State {
  std::mutex mutex;
  std::condition_variable answered;
  bool cancelled = false;
  int asked = 0;  // the number of the question awaited
  std::optional<bool> answer;
};

WindowQuestion::WindowQuestion(Post post)
    : m_post(std::move(post)), m_state(std::make_shared<State>()) {}

WindowQuestion::~WindowQuestion() {
  Cancel();
}

bool WindowQuestion::Ask(std::function<bool()> ask) {
  int number = 0;
  {
    const std::lock_guard lock(m_state->mutex);
    if (m_state->cancelled) return false;
    number = ++m_state->asked;
    m_state->answer.reset();
  }
  // The mutex is free at this point, so a post that runs the task at once does not deadlock.
  m_post([state = m_state, number, ask = std::move(ask)] {
    {
      const std::lock_guard lock(state->mutex);
      // A task that comes up after Cancel leaves the user unasked.
      if (state->cancelled || state->asked != number) return;
    }
    // The lock is not held while the user thinks, so Cancel can still get in and end the wait.
    const bool yes = ask();
    const std::lock_guard lock(state->mutex);
    if (state->asked != number) return;
    state->answer = yes;
    state->answered.notify_all();
  });
  std::unique_lock lock(m_state->mutex);
  // The condition is checked before sleeping, so an answer given before this line is not missed.
  m_state->answered.wait(lock, [this] { return m_state->cancelled || m_state->answer; });
  // Cancel wins even over a "yes" already stored.
  return !m_state->cancelled && m_state->answer.value_or(false);
}

void WindowQuestion::Cancel() {
  const std::lock_guard lock(m_state->mutex);
  m_state->cancelled = true;
  m_state->answered.notify_all();
}

}  // namespace files
