// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stand-in for SendMessage from a worker thread to a window: the message
// is posted to the window's thread and the caller waits until the window's
// handler has returned. Closing the port cancels the wait, so a worker that
// waits for a busy window thread (for example one that is closing the port
// and joining that very worker) gives up instead of deadlocking.
#include <memory>
#include <mutex>

#include "platform/message_target.h"

namespace platform {

class CrossThreadSender {
 public:
  CrossThreadSender();
  ~CrossThreadSender();
  CrossThreadSender(const CrossThreadSender&) = delete;
  CrossThreadSender& operator=(const CrossThreadSender&) = delete;

  // Worker thread: runs target->HandleMessage(msg, w, l) on the target's
  // thread and waits for it to return. Returns true if it was handled; false
  // at once after Cancel, or when Cancel comes during the wait (the posted
  // message is then dropped unless its handler has already started).
  bool Send(MessageTarget* target, unsigned msg, WPARAM w, LPARAM l);
  // Any thread: ends waiting Sends and refuses later ones until Rearm.
  void Cancel();
  // Accepts Sends again. Call while no Send is running (before the worker
  // threads of a new opening start); messages of the cancelled round stay
  // dropped.
  void Rearm();

 private:
  struct Round;  // one stretch between Rearm and Cancel
  std::shared_ptr<Round> CurrentRound();

  std::mutex m_mutex;  // guards m_round
  std::shared_ptr<Round> m_round;
};

}  // namespace platform
