#include "platform/serial_wake_event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

}  // namespace platform
