// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/ports/device_folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;

}  // namespace

DeviceFolderWatch::~DeviceFolderWatch() {
  Stop();
}

bool DeviceFolderWatch::Start(MessageTarget* target, unsigned msg) {
  if (IsRunning() || target == nullptr) return false;
  if (!m_stop.Create()) return false;
  m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_inotify < 0) return false;
  m_pTarget = target;
  m_nMessage = msg;
  m_noticePending = false;
  m_stop.Drain();
  try {
    m_thread = std::thread(&DeviceFolderWatch::Run, this);
  } catch (const std::system_error&) {
    close(m_inotify);
    m_inotify = -1;
    return false;
  }
  return true;
}

bool DeviceFolderWatch::Watch(const std::string& folder) {
  if (m_inotify < 0 || folder.empty()) return false;
  const std::lock_guard<std::mutex> lock(m_lock);
  if (m_folders.count(folder) != 0) return true;
  const int watch = inotify_add_watch(m_inotify, folder.c_str(), kChanges);
  if (watch < 0) return false;
  m_watches[watch] = folder;
  m_folders.insert(folder);
  return true;
}

void DeviceFolderWatch::Stop() {
  if (m_thread.joinable()) {
    m_stop.Signal();
    m_thread.join();
  }
  if (m_inotify >= 0) close(m_inotify);
  m_inotify = -1;
  const std::lock_guard<std::mutex> lock(m_lock);
  m_folders.clear();
  m_watches.clear();
  m_lost.clear();
}

bool DeviceFolderWatch::DrainEvents() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(m_inotify, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 && errno == EAGAIN;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      if ((event.mask & IN_IGNORED) != 0) Forget(event.wd);
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

void DeviceFolderWatch::Forget(int watch) {
  const std::lock_guard<std::mutex> lock(m_lock);
  const auto found = m_watches.find(watch);
  if (found == m_watches.end()) return;
  if (m_folders.count(found->second) != 0) m_lost.insert(found->second);
  m_watches.erase(found);
}

void DeviceFolderWatch::RewatchLost() {
  const std::lock_guard<std::mutex> lock(m_lock);
  for (auto lost = m_lost.begin(); lost != m_lost.end();) {
    if (RewatchOne(*lost)) {
      lost = m_lost.erase(lost);
    } else {
      ++lost;
    }
  }
}

bool DeviceFolderWatch::RewatchOne(const std::string& lost) {
  // A folder made between the failed look at it and the watch on its parent
  // makes no event the watch sees: look again after each new watch, until
  // the nearest existing ancestor stays the same (bounded by the depth).
  std::string watchedAbove;
  for (;;) {
    const int watch = inotify_add_watch(m_inotify, lost.c_str(), kChanges);
    if (watch >= 0) {
      m_watches[watch] = lost;
      return true;
    }
    // An ancestor that stays watched after its folder is back costs a
    // notice for its own changes at most.
    std::filesystem::path ancestor = std::filesystem::path(lost).parent_path();
    for (; !ancestor.empty(); ancestor = ancestor.parent_path()) {
      const int above = inotify_add_watch(m_inotify, ancestor.c_str(), kChanges);
      if (above >= 0) {
        m_watches.emplace(above, ancestor.string());  // may be a folder asked for
        break;
      }
      if (ancestor == ancestor.root_path()) break;
    }
    if (ancestor.empty() || ancestor.string() == watchedAbove) return false;
    watchedAbove = ancestor.string();
  }
}

void DeviceFolderWatch::Run() {
  using Clock = std::chrono::steady_clock;
  pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop.Fd(), POLLIN, 0}};
  int timeout = -1;  // -1: idle; kSettleMs: a change waits to be told
  Clock::time_point burstStart;
  for (;;) {
    const int ready = poll(fds, 2, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) return;
    if (ready > 0) {
      if (!DrainEvents()) return;
      RewatchLost();
      if (timeout < 0) burstStart = Clock::now();
      timeout = kSettleMs;  // wait until the burst is over, but not for ever
      if (Clock::now() - burstStart < std::chrono::milliseconds(kMaxDelayMs)) continue;
    }
    // Quiet for kSettleMs after a change: one notice, unless one waits.
    timeout = -1;
    if (!m_noticePending.exchange(true)) {
      MessageTarget* target = m_pTarget;
      const unsigned msg = m_nMessage;
      target->PostTask([target, msg] { target->HandleMessage(msg, 0, 0); });
    }
  }
}

}  // namespace platform
