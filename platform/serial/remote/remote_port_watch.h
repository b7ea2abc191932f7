// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waits, on a thread of its own, for a serial server that went away to take
// connections again, and opens the port there as the window would: the
// connection, for RFC 2217 the option and the line settings agreed, and the
// connection kept for a moment without the server closing it. The line so
// opened is kept for the next opening of the same address (so the server
// sees one client, not a probe and then the real one), and the window is
// told. Nothing of it runs on the window's thread.
//
// Attempts that find nobody listening are made once a second. A server that
// takes the connection but lets the opening fail (it closes it, refuses the
// option or a value, or does not answer) is tried again after 1 s, then 2,
// 4, 8, 16 and 30 s at most; so is a port that the window reopened and lost
// again within kSteadyMs.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/message_target.h"
#include "platform/serial/line_settings.h"

namespace platform {

class RemoteSerialLine;

class RemotePortWatch {
 public:
  static constexpr int kRetryMs = 1000;
  static constexpr int kFirstBackOffMs = 1000;
  static constexpr int kLongestBackOffMs = 30000;
  // The trial connection must stay open this long before it counts.
  static constexpr int kSettleMs = 500;
  // A reopened port that is lost again sooner goes on with the back-off.
  static constexpr int kSteadyMs = 10000;

  RemotePortWatch() = default;
  ~RemotePortWatch();  // stops
  RemotePortWatch(const RemotePortWatch&) = delete;
  RemotePortWatch& operator=(const RemotePortWatch&) = delete;

  // Window thread: starts waiting for `url`, to open it with `line` (a watch
  // already running stops first). Once the line is ready, runs
  // target->HandleMessage(msg, 0, 0) on the target's thread; the thread then
  // ends.
  bool Start(MessageTarget* target, unsigned msg, const std::string& url,
             const SerialLineSettings& line);
  // A line to the awaited address is ready for its opening (TakeReturnedLine).
  bool Reached() const;
  // The line settings the watch opens the port with.
  const SerialLineSettings& Line() const { return m_line; }
  // Ends the attempts at once, without waiting for one under way (a name
  // lookup may hang): its thread ends on its own and tells nobody. Closes
  // the ready line if no opening took it.
  void Stop();

  // What the watch shares with its thread, which may outlive it.
  struct Run;

 private:
  std::shared_ptr<Run> m_run;
  std::string m_url;
  SerialLineSettings m_line;
  // When a line of this watch was last taken by an opening, and the back-off
  // it had reached; a port lost again soon after goes on from there.
  std::optional<std::chrono::steady_clock::time_point> m_takenAt;
  int m_backOffMs = kFirstBackOffMs;
};

// The line a watch made ready for `url`, now the caller's; null when none is.
std::unique_ptr<RemoteSerialLine> TakeReturnedLine(const std::string& url);

}  // namespace platform
