// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/serial_wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace platform {

WakeEvent::~WakeEvent() {
  if (m_fd >= 0) close(m_fd);
}

bool WakeEvent::Create() {
  if (m_fd < 0) m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return m_fd >= 0;
}

void WakeEvent::Signal() {
  if (m_fd < 0) return;
  const std::uint64_t one = 1;
  // EAGAIN means the counter is at its maximum: the event is signalled anyway.
  while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WakeEvent::Drain() {
  if (m_fd < 0) return;
  std::uint64_t value = 0;
  // One read resets the counter; EAGAIN means nothing was pending.
  while (read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

bool WakeEvent::WaitFor(int timeoutMs) const {
  if (m_fd < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{m_fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace platform
