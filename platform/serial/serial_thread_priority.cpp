// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/serial_thread_priority.h"

#include <pthread.h>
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

void NameCurrentThread(const char* name) {
  char shortName[16] = {};
  for (int i = 0; i < 15 && name[i] != 0; ++i) shortName[i] = name[i];
  pthread_setname_np(pthread_self(), shortName);
}

}  // namespace platform
