#include "platform/serial_thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
// Nice steps below the creator; Linux keeps a nice value per thread.
constexpr int kLowerBy = 2;
}  // namespace

void LowerCurrentThreadPriority() {
  const id_t self = static_cast<id_t>(gettid());
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, self);
  if (current == -1 && errno != 0) return;
  setpriority(PRIO_PROCESS, self, current + kLowerBy);
}

}  // namespace platform
