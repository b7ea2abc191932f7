#pragma once
// Writing to a non-blocking descriptor (a tty or a socket) before a deadline,
// shared by the serial device and its remote connections.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/system_error.h"

namespace platform {

// What read(), write() and send() answer once the far end is gone: a
// hung-up tty (EIO), a removed USB adapter (ENXIO, ENODEV), a connection
// closed or broken (EPIPE, ECONNRESET, ETIMEDOUT, EHOSTUNREACH).
bool DeviceGoneError(int err);

struct DescriptorWrite {
  int written = 0;
  bool gone = false;    // the far end went away
  SystemError failure;  // the write that failed, or the hang-up seen while waiting
};

// Writes `length` bytes, waiting while the descriptor is full, until the
// deadline passes, `wakeFd` (when >= 0) becomes readable or `*runFlag` (when
// given) turns 0. Without a wake-up descriptor the waits are `sliceMs` long.
// A socket is written with send() so that a closed connection is an error,
// not a SIGPIPE.
DescriptorWrite WriteBefore(int fd, bool socket, const std::uint8_t* data, int length,
                            std::chrono::steady_clock::time_point deadline, int wakeFd,
                            const std::atomic<int>* runFlag, int sliceMs);

}  // namespace platform
