#pragma once
// Waits, on a thread of its own, for a serial server that went away to take
// connections again: a connect attempt every kRetryMs, nothing sent. The
// first connection made is kept for the next opening of the same address
// (so the server sees one connection, not a probe and then the real one),
// and the window is told.
#include <atomic>
#include <string>
#include <thread>

#include "platform/message_target.h"
#include "platform/serial/serial_wake_event.h"

namespace platform {

class RemotePortWatch {
 public:
  static constexpr int kRetryMs = 1000;
  static constexpr int kConnectTimeoutMs = 1000;

  RemotePortWatch() = default;
  ~RemotePortWatch();  // stops
  RemotePortWatch(const RemotePortWatch&) = delete;
  RemotePortWatch& operator=(const RemotePortWatch&) = delete;

  // Window thread: starts waiting for `url` (a watch already running stops
  // first). Once connected, runs target->HandleMessage(msg, 0, 0) on the
  // target's thread; the thread then ends.
  bool Start(MessageTarget* target, unsigned msg, const std::string& url);
  // A connection to the awaited address is ready for its opening.
  bool Reached() const { return m_reached.load(); }
  // Ends the attempts, and closes the connection kept if no opening took it.
  void Stop();

 private:
  void Run();

  std::string m_url;
  MessageTarget* m_pTarget = nullptr;
  unsigned m_nMessage = 0;
  WakeEvent m_stop;
  std::atomic<bool> m_reached{false};
  std::thread m_thread;
};

}  // namespace platform
