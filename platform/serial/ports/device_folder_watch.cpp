#include "platform/serial/ports/device_folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
  if (m_folders.count(folder) != 0) return true;
  if (inotify_add_watch(m_inotify, folder.c_str(), kChanges) < 0) return false;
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
  m_folders.clear();
}

bool DeviceFolderWatch::DrainEvents() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(m_inotify, buffer, sizeof buffer);
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && errno == EAGAIN;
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
