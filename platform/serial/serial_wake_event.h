// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A wake-up object for threads that block in poll(): an eventfd that another
// thread signals. It stays readable until drained, so a signal given before
// the waiter reaches poll() is not lost.

namespace platform {

class WakeEvent {
 public:
  WakeEvent() = default;
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // Creates the eventfd; false when the system refuses (for example no free
  // file descriptor). A WakeEvent that was not created has Fd() -1 and
  // ignores Signal and Drain.
  bool Create();
  bool IsCreated() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }

  void Signal();  // any thread
  void Drain();   // takes every pending signal; never blocks
  // Waits until the event is signalled or `timeoutMs` passed; true when
  // signalled (the signal stays pending). Without an eventfd it just waits.
  bool WaitFor(int timeoutMs) const;

 private:
  int m_fd = -1;
};

}  // namespace platform
