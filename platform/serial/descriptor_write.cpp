#include "platform/serial/descriptor_write.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

bool DeviceGoneError(int err) {
  return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE || err == ECONNRESET ||
         err == ETIMEDOUT || err == EHOSTUNREACH;
}

DescriptorWrite WriteBefore(int fd, bool socket, const std::uint8_t* data, int length,
                            std::chrono::steady_clock::time_point deadline, int wakeFd,
                            const std::atomic<int>* runFlag, int sliceMs) {
  using Clock = std::chrono::steady_clock;
  constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;
  DescriptorWrite result;
  while (result.written < length) {
    const size_t left = static_cast<size_t>(length - result.written);
    const ssize_t n = socket ? send(fd, data + result.written, left, MSG_NOSIGNAL)
                             : write(fd, data + result.written, left);
    if (n > 0) {
      result.written += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      result.gone = DeviceGoneError(errno);
      result.failure = ErrorFromErrno(socket ? "send" : "write");
      break;
    }

    // The output queue is full: wait until it drains.
    const auto leftMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (leftMs <= 0) break;
    if (runFlag != nullptr && runFlag->load() == 0) break;
    int timeoutMs = leftMs > INT_MAX ? INT_MAX : static_cast<int>(leftMs);
    if (wakeFd < 0 && timeoutMs > sliceMs) timeoutMs = sliceMs;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    int ready;
    do {
      ready = poll(fds, count, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) break;
    if (count == 2 && (fds[1].revents & POLLIN)) break;
    if ((fds[0].revents & kGone) && !(fds[0].revents & POLLOUT)) {
      result.gone = true;
      result.failure = {socket ? "send (hang-up)" : "write (hang-up)", 0};
      break;
    }
  }
  return result;
}

}  // namespace platform
