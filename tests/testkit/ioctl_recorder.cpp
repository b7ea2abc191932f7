// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/ioctl_recorder.h"

#include <asm/termbits.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace qvtest {

namespace {

std::mutex g_mutex;  // guards g_calls and g_drivers
std::vector<RecordedIoctl> g_calls;

struct FakeDriver {
  bool canWait;
  int lines;         // input and output TIOCM_* bits
  unsigned maxRate;  // 0: any rate
  int changed;       // eventfd, readable after a change of the input lines
};
std::map<unsigned long, FakeDriver> g_drivers;  // by the tty's st_rdev

// The fake driver key of `fd`: its device number, 0 for none.
unsigned long DeviceOf(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) ? status.st_rdev : 0;
}

constexpr int kOutputLines = TIOCM_DTR | TIOCM_RTS;

using IoctlFunction = int (*)(int, unsigned long, ...);

IoctlFunction RealIoctl() {
  static const IoctlFunction real = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
  return real;
}

// Whether a request is recorded, and the size of its argument.
bool Recorded(unsigned long request, size_t* size) {
  switch (request) {
    case TIOCMBIC:
    case TIOCMBIS:
    case TIOCMSET:
      *size = sizeof(int);
      return true;
    case TCSETS2:
    case TCSETSW2:
    case TCSETSF2:
      *size = sizeof(termios2);
      return true;
    case TIOCSBRK:
    case TIOCCBRK:
      *size = 0;
      return true;
    default:
      return false;
  }
}

// TIOCMIWAIT on a fake driver: sleeps in poll() until the input lines
// change, so that it costs no CPU meanwhile and a signal ends it (EINTR) as
// it ends the real one.
int FakeWait(unsigned long device) {
  int changed;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto driver = g_drivers.find(device);
    if (driver == g_drivers.end()) return errno = EIO, -1;
    if (!driver->second.canWait) return errno = EINVAL, -1;
    changed = driver->second.changed;
  }
  pollfd wait{changed, POLLIN, 0};
  if (poll(&wait, 1, -1) < 0) return -1;  // EINTR
  std::uint64_t count = 0;
  if (read(changed, &count, sizeof count) < 0) return -1;
  return 0;
}

// A modem-line request on a fake driver; false when `fd` has none.
// A line request with a rate the fake driver refuses; false when it goes on.
bool FakeRateRefusal(int fd, unsigned long request, void* argument, int* result) {
  if (request != TCSETS2 && request != TCSETSW2 && request != TCSETSF2) return false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_drivers.empty()) return false;
  }
  const unsigned long device = DeviceOf(fd);
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto driver = g_drivers.find(device);
  if (driver == g_drivers.end() || driver->second.maxRate == 0) return false;
  if (static_cast<const termios2*>(argument)->c_ospeed <= driver->second.maxRate) return false;
  errno = EINVAL;
  *result = -1;
  return true;
}

bool FakeModemRequest(int fd, unsigned long request, void* argument, int* result) {
  if (request != TIOCMIWAIT && request != TIOCMGET && request != TIOCMSET && request != TIOCMBIS &&
      request != TIOCMBIC) {
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_drivers.empty()) return false;
  }
  const unsigned long device = DeviceOf(fd);
  if (request == TIOCMIWAIT) {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (g_drivers.count(device) == 0) return false;
    }
    *result = FakeWait(device);
    return true;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto driver = g_drivers.find(device);
  if (driver == g_drivers.end()) return false;
  int* bits = static_cast<int*>(argument);
  int& lines = driver->second.lines;
  if (request == TIOCMGET) *bits = lines;
  if (request == TIOCMSET) lines = (lines & ~kOutputLines) | (*bits & kOutputLines);
  if (request == TIOCMBIS) lines |= *bits & kOutputLines;
  if (request == TIOCMBIC) lines &= ~(*bits & kOutputLines);
  *result = 0;
  return true;
}

}  // namespace

std::vector<RecordedIoctl> TakeIoctls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<RecordedIoctl> calls;
  calls.swap(g_calls);
  return calls;
}

int ModemLinesOf(const RecordedIoctl& call) {
  int lines = 0;
  if (call.argument.size() == sizeof lines) std::memcpy(&lines, call.argument.data(), sizeof lines);
  return lines;
}

FakeModemDriver::FakeModemDriver(const std::string& path, bool canWait) {
  struct stat status {};
  m_device = stat(path.c_str(), &status) == 0 ? status.st_rdev : 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drivers[m_device] = {canWait, 0, 0, eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
}

FakeModemDriver::~FakeModemDriver() {
  std::lock_guard<std::mutex> lock(g_mutex);
  close(g_drivers[m_device].changed);
  g_drivers.erase(m_device);
}

void FakeModemDriver::SetInputLines(int bits) {
  std::lock_guard<std::mutex> lock(g_mutex);
  FakeDriver& driver = g_drivers[m_device];
  driver.lines = (driver.lines & kOutputLines) | (bits & ~kOutputLines);
  const std::uint64_t one = 1;
  if (write(driver.changed, &one, sizeof one) < 0) return;  // full: readable anyway
}

void FakeModemDriver::RefuseRatesAbove(unsigned rate) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drivers[m_device].maxRate = rate;
}

int FakeModemDriver::OutputLines() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto driver = g_drivers.find(m_device);
  return driver == g_drivers.end() ? 0 : driver->second.lines & kOutputLines;
}

}  // namespace qvtest

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  int result = 0;
  if (!qvtest::FakeRateRefusal(fd, request, argument, &result) &&
      !qvtest::FakeModemRequest(fd, request, argument, &result)) {
    result = qvtest::RealIoctl()(fd, request, argument);
  }
  const int err = errno;
  size_t size = 0;
  if (qvtest::Recorded(request, &size) && (size == 0 || argument != nullptr)) {
    const auto* bytes = static_cast<const unsigned char*>(argument);
    std::lock_guard<std::mutex> lock(qvtest::g_mutex);
    qvtest::g_calls.push_back(
        {fd, request, std::vector<unsigned char>(bytes, bytes + size), result});
  }
  errno = err;
  return result;
}
