// SPDX-License-Identifier: GPL-3.0-or-later
// A disk whose syncs are slow, for the log benchmark: loaded with LD_PRELOAD,
// every fsync and fdatasync of the process waits QV_SYNC_DELAY_MS (default
// 50) milliseconds before it does its work, as on a busy hard disk, an SD
// card or a USB stick.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

using SyncFunction = int (*)(int);

void Delay() {
  static const long delayMs = [] {
    const char* text = std::getenv("QV_SYNC_DELAY_MS");
    return text != nullptr ? std::atol(text) : 50L;
  }();
  timespec wait{delayMs / 1000, (delayMs % 1000) * 1000000};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, "fsync"));
  Delay();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, "fdatasync"));
  Delay();
  return real(fd);
}
