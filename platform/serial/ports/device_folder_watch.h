// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Watches the folders where serial devices (or links to them) come and go,
// with inotify, and tells a window on its own thread when something changed
// there: a node or link made, removed, renamed, or its owner or mode changed
// (udev hands a new node to its group a moment after the kernel makes it).
// A burst of changes makes one notice. The watching thread sleeps in poll()
// until then, so an idle watch costs no processor time.
// A watched folder that is removed is watched again when it comes back
// (/dev/serial/by-id goes with the last USB adapter and returns with the
// next): until then its nearest existing ancestor is watched for it.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/message_target.h"
#include "platform/serial/serial_wake_event.h"

namespace platform {

class DeviceFolderWatch {
 public:
  // Changes that come within this time of each other make one notice.
  static constexpr int kSettleMs = 40;
  // A burst that goes on is told after this time all the same.
  static constexpr int kMaxDelayMs = 250;

  DeviceFolderWatch() = default;
  ~DeviceFolderWatch();  // stops
  DeviceFolderWatch(const DeviceFolderWatch&) = delete;
  DeviceFolderWatch& operator=(const DeviceFolderWatch&) = delete;

  // Starts watching; a change then runs target->HandleMessage(msg, 0, 0) on
  // the target's thread. No further notice is posted until Acknowledge.
  // False when inotify or the thread cannot be had (nothing is watched then).
  bool Start(MessageTarget* target, unsigned msg);
  // Window thread: adds a folder to the watch; watching one twice is
  // harmless. False when it cannot be watched (missing, not a folder).
  bool Watch(const std::string& folder);
  // Window thread, in the notice's handler before it looks at the devices:
  // later changes post a new notice.
  void Acknowledge() { m_noticePending = false; }
  void Stop();
  bool IsRunning() const { return m_thread.joinable(); }

 private:
  void Run();
  // Reads every event waiting, noting the watches the kernel dropped; false
  // when the watch failed.
  bool DrainEvents();
  // A watch the kernel dropped (its folder went): a folder asked for waits
  // to come back.
  void Forget(int watch);
  // Watches the folders that went and have come back; for the others, the
  // nearest ancestor that exists, whose changes tell when they return.
  void RewatchLost();
  // One of them, under m_lock: true once it is watched again.
  bool RewatchOne(const std::string& lost);

  int m_inotify = -1;
  WakeEvent m_stop;
  MessageTarget* m_pTarget = nullptr;
  unsigned m_nMessage = 0;
  std::mutex m_lock;                     // the three below: Watch runs on the window thread
  std::set<std::string> m_folders;       // asked for
  std::map<int, std::string> m_watches;  // every live watch, by descriptor
  std::set<std::string> m_lost;          // asked for, gone, not back yet
  std::atomic<bool> m_noticePending{false};
  std::thread m_thread;
};

}  // namespace platform
