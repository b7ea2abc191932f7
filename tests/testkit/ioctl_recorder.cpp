#include "tests/testkit/ioctl_recorder.h"

#include <asm/termbits.h>
#include <dlfcn.h>
#include <sys/ioctl.h>

#include <cstdarg>
#include <cstring>
#include <mutex>

namespace qvtest {

namespace {

std::mutex g_mutex;
std::vector<RecordedIoctl> g_calls;

using IoctlFunction = int (*)(int, unsigned long, ...);

IoctlFunction RealIoctl() {
  static const IoctlFunction real = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
  return real;
}

// Size of the argument of a recorded request; 0 for requests not recorded.
size_t RecordedSize(unsigned long request) {
  switch (request) {
    case TIOCMBIC:
    case TIOCMBIS:
    case TIOCMSET:
      return sizeof(int);
    case TCSETS2:
    case TCSETSW2:
    case TCSETSF2:
      return sizeof(termios2);
    default:
      return 0;
  }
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

}  // namespace qvtest

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  const int result = qvtest::RealIoctl()(fd, request, argument);
  const size_t size = qvtest::RecordedSize(request);
  if (size > 0 && argument != nullptr) {
    const auto* bytes = static_cast<const unsigned char*>(argument);
    std::lock_guard<std::mutex> lock(qvtest::g_mutex);
    qvtest::g_calls.push_back(
        {fd, request, std::vector<unsigned char>(bytes, bytes + size), result});
  }
  return result;
}
