// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing to a non-blocking descriptor (a tty or a socket) before a deadline,
// shared by the serial backends.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/system_error.h"

namespace platform {

// Waits without a wake-up descriptor are cut into slices of this length, so
// that their caller's run flag is looked at.
inline constexpr int kWaitSliceMs = 50;

// What poll() reports of a descriptor whose far end is gone.
inline constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;

// What read(), write(), send() and recv() answer once the far end is gone:
// a hung-up tty (EIO), a removed USB adapter (ENXIO, ENODEV), a connection
// closed, broken or timed out, or a network or host that cannot be reached
// any more.
bool DeviceGoneError(int err);

// poll() and write() retried on EINTR.
int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs);

enum class WritableWait {
  kWritable,  // the descriptor takes bytes again
  kStopped,   // the deadline passed, `wakeFd` became readable or `*runFlag` turned 0
  kGone,      // the far end hung up
};

// Waits until `fd` takes bytes again. Without a wake-up descriptor the wait
// is cut into kWaitSliceMs slices, and the run flag is looked at between them.
WritableWait WaitWritable(int fd, std::chrono::steady_clock::time_point deadline, int wakeFd,
                          const std::atomic<int>* runFlag);

struct DescriptorWrite {
  int written = 0;
  bool gone = false;    // the far end went away
  SystemError failure;  // the write that failed, or the hang-up seen while waiting
};

// Writes `length` bytes, waiting while the descriptor is full (WaitWritable),
// until they are all written or the wait stops.
DescriptorWrite WriteBefore(int fd, const std::uint8_t* data, int length,
                            std::chrono::steady_clock::time_point deadline, int wakeFd,
                            const std::atomic<int>* runFlag);

}  // namespace platform
