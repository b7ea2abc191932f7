// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/open_recorder.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>
#include <mutex>

namespace qvtest {

namespace {

std::mutex g_mutex;
std::vector<std::string> g_paths;

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

template <class Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void Record(const char* path) {
  // A std::string cannot be built from null; the real call still gets the pointer and reports the
  // error.
  if (path == nullptr) return;
  const std::lock_guard<std::mutex> lock(g_mutex);
  g_paths.emplace_back(path);
}

// The mode argument is read only when the flags say one was passed.
mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

std::vector<std::string> TakeOpenedPaths() {
  const std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> paths;
  // Copying and emptying are one step under the lock, so a path recorded by another thread lands
  // in this result or the next, not in both.
  paths.swap(g_paths);
  return paths;
}

}  // namespace qvtest

// Each stand-in records the path, then makes the real call.
#define QV_OPEN_STAND_IN(name)                                          \
  extern "C" int name(const char* path, int flags, ...) {               \
    static const auto real = qvtest::Real<qvtest::OpenFunction>(#name); \
    va_list args;                                                       \
    va_start(args, flags);                                              \
    const mode_t mode = qvtest::ModeOf(flags, args);                    \
    va_end(args);                                                       \
    qvtest::Record(path);                                               \
    return real(path, flags, mode);                                     \
  }
// The folder descriptor is forwarded but not recorded: a relative path is listed without the
// folder it starts from.
#define QV_OPENAT_STAND_IN(name)                                          \
  extern "C" int name(int folder, const char* path, int flags, ...) {     \
    static const auto real = qvtest::Real<qvtest::OpenAtFunction>(#name); \
    va_list args;                                                         \
    va_start(args, flags);                                                \
    const mode_t mode = qvtest::ModeOf(flags, args);                      \
    va_end(args);                                                         \
    qvtest::Record(path);                                                 \
    return real(folder, path, flags, mode);                               \
  }
// Each expansion has its own static pointer, looked up by its own name on the first call.
QV_OPEN_STAND_IN(open)
QV_OPEN_STAND_IN(open64)
QV_OPENAT_STAND_IN(openat)
QV_OPENAT_STAND_IN(openat64)
