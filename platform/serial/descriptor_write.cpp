// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/descriptor_write.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

// EAGAIN and EINTR are not in the list, since they call for another try and say nothing about the
// far end.
bool DeviceGoneError(int err) {
  switch (err) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETUNREACH:
    case ENETDOWN:
    case ENETRESET:
      return true;
    default:
      return false;
  }
}

int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs) {
  int ready;
  do {
    ready = poll(fds, count, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready;
}

WritableWait WaitWritable(int fd, std::chrono::steady_clock::time_point deadline, int wakeFd,
                          const std::atomic<int>* runFlag) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    const auto leftMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The cast drops fractions, so less than one millisecond left counts as passed.
    if (leftMs <= 0) return WritableWait::kStopped;
    if (runFlag != nullptr && runFlag->load() == 0) return WritableWait::kStopped;
    int timeoutMs = leftMs > INT_MAX ? INT_MAX : static_cast<int>(leftMs);
    // With a wake-up descriptor one poll may last until the deadline, and a change of the run flag
    // alone does not interrupt it.
    if (wakeFd < 0 && timeoutMs > kWaitSliceMs) timeoutMs = kWaitSliceMs;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    const int ready = PollRetrying(fds, count, timeoutMs);
    if (ready < 0) return WritableWait::kStopped;
    if (ready == 0) continue;
    // A request to stop goes before room in the queue, so a writer facing a steadily writable
    // descriptor still stops once it has to wait.
    if (count == 2 && (fds[1].revents & POLLIN)) return WritableWait::kStopped;
    // Tested before the hang-up bits; when both are set, the next write finds out the error and
    // its errno.
    if (fds[0].revents & POLLOUT) return WritableWait::kWritable;
    if (fds[0].revents & kHangUpEvents) return WritableWait::kGone;
  }
}

DescriptorWrite WriteBefore(int fd, const std::uint8_t* data, int length,
                            std::chrono::steady_clock::time_point deadline, int wakeFd,
                            const std::atomic<int>* runFlag) {
  DescriptorWrite result;
  while (result.written < length) {
    const ssize_t n =
        write(fd, data + result.written, static_cast<size_t>(length - result.written));
    if (n > 0) {
      // A write may take only part: after 300 of 1000 bytes the next one starts at offset 300 with
      // 700 to go.
      result.written += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      // errno is read first, before a further call could change it.
      result.gone = DeviceGoneError(errno);
      result.failure = ErrorFromErrno("write");
      break;
    }
    // The output queue is full: wait until it drains.
    const WritableWait wait = WaitWritable(fd, deadline, wakeFd, runFlag);
    if (wait == WritableWait::kGone) {
      result.gone = true;
      result.failure = {"write (hang-up)", 0};
    }
    // On a stop, `written` keeps the bytes already accepted and `gone` stays false, which tells a
    // passed deadline or a wake-up from a hang-up.
    if (wait != WritableWait::kWritable) break;
  }
  return result;
}

}  // namespace platform
