// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/tty/tty_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial/descriptor_write.h"

namespace platform {

namespace {

// Drivers that do not know TIOCEXCL answer one of these; the flock still
// keeps other serial programs away from such a device.
bool ExclusiveModeUnsupported(int err) {
  return err == ENOTTY || err == EINVAL;
}

}  // namespace

std::unique_ptr<SerialLine> TtyLine::Open(const std::string& path, SerialOpenError* error) {
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // EBUSY here: another opening holds TIOCEXCL.
  if (fd < 0) {
    *error = {SerialOpenStep::kOpen, errno};
    return nullptr;
  }
  // The advisory lock is what other serial programs look at; TIOCEXCL makes
  // the kernel refuse further opens of the tty (root passes it).
  if (!isatty(fd)) {
    *error = {SerialOpenStep::kTerminalCheck, errno};
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = {SerialOpenStep::kLock, errno};
  } else if (ioctl(fd, TIOCEXCL) != 0 && !ExclusiveModeUnsupported(errno)) {
    *error = {SerialOpenStep::kExclusive, errno};
  } else {
    return std::unique_ptr<SerialLine>(new TtyLine(fd));
  }
  close(fd);
  return nullptr;
}

TtyLine::~TtyLine() {
  m_modemWatch.reset();
  // A pty's tty outlives our opening; leave it openable for the next one.
  ioctl(m_fd, TIOCNXCL);
  close(m_fd);  // also releases the flock
}

bool TtyLine::SetModemLines(ModemLines lines) {
  int bits = 0;
  if (ioctl(m_fd, TIOCMGET, &bits) != 0) return false;
  bits &= ~(TIOCM_DTR | TIOCM_RTS);
  if (lines.dtr) bits |= TIOCM_DTR;
  if (lines.rts) bits |= TIOCM_RTS;
  return ioctl(m_fd, TIOCMSET, &bits) == 0;
}

bool TtyLine::SetBreak(bool on) {
  return ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

void TtyLine::WatchLine(LineEvents* events) {
  m_modemWatch = std::make_unique<TtyModemWatch>(m_fd, events);
}

bool TtyLine::Purge() {
  return tcflush(m_fd, TCIOFLUSH) == 0;
}

LineIo TtyLine::Read(std::uint8_t* buffer, int maxBytes) {
  ssize_t got;
  do {
    got = read(m_fd, buffer, static_cast<size_t>(maxBytes));
  } while (got < 0 && errno == EINTR);
  if (got > 0) return {static_cast<int>(got), false, {}};
  if (got < 0) {
    if (errno == EAGAIN) return {};
    const int err = errno;
    return {-1, DeviceGoneError(err), ErrorFromErrno("read")};
  }
  // A raw tty reads 0 both when nothing waits and after a hang-up; only the
  // hang-up leaves the descriptor reporting POLLHUP or POLLERR.
  pollfd probe{m_fd, POLLIN, 0};
  if (PollRetrying(&probe, 1, 0) > 0 && (probe.revents & kHangUpEvents)) {
    return {-1, true, {"read (hang-up)", 0}};
  }
  return {};
}

LineIo TtyLine::Write(const std::uint8_t* data, int length, Clock::time_point deadline, int wakeFd,
                      const std::atomic<int>* runFlag) {
  const DescriptorWrite result = WriteBefore(m_fd, data, length, deadline, wakeFd, runFlag);
  return {result.written, result.gone, result.failure};
}

}  // namespace platform
