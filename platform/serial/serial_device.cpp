#include "platform/serial/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/serial/descriptor_write.h"
#include "platform/serial/ports/com_ports.h"
#include "platform/serial/protocol/remote_port_url.h"
#include "platform/serial/remote/remote_port_watch.h"
#include "platform/serial/remote/remote_serial_line.h"

namespace platform {

namespace {

constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs) {
  int ready;
  do {
    ready = poll(fds, count, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready;
}

// Drivers that do not know TIOCEXCL answer one of these; the flock still
// keeps other serial programs away from such a device.
bool ExclusiveModeUnsupported(int err) {
  return err == ENOTTY || err == EINVAL;
}

}  // namespace

SerialDevice::SerialDevice() = default;

SerialDevice::~SerialDevice() {
  Close();
}

SerialOpenError SerialDevice::OpenExclusive(const std::string& devicePath) {
  const int fd = open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // EBUSY here: another opening holds TIOCEXCL.
  if (fd < 0) return {SerialOpenStep::kOpen, errno};
  m_gone = false;
  {
    const std::lock_guard<std::mutex> lock(m_failureMutex);
    m_readFailure = m_writeFailure = {};
  }
  SerialOpenError error;
  // The advisory lock is what other serial programs look at; TIOCEXCL makes
  // the kernel refuse further opens of the tty (root passes it).
  if (!isatty(fd)) {
    error = {SerialOpenStep::kTerminalCheck, errno};
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = {SerialOpenStep::kLock, errno};
  } else if (ioctl(fd, TIOCEXCL) != 0 && !ExclusiveModeUnsupported(errno)) {
    error = {SerialOpenStep::kExclusive, errno};
  }
  if (error.Failed()) {
    close(fd);
  } else {
    m_fd = fd;
  }
  return error;
}

SerialOpenError SerialDevice::OpenRemote(const std::string& url) {
  // The watch for a returning server hands over a line it opened and agreed.
  std::unique_ptr<RemoteSerialLine> remote = TakeReturnedLine(url);
  SerialOpenError error;
  if (!remote) {
    remote = std::make_unique<RemoteSerialLine>();
    error = remote->Open(url);
  }
  if (error.Failed()) return error;
  m_gone = false;
  m_fd = remote->Fd();
  m_remote = std::move(remote);
  return error;
}

SerialOpenError SerialDevice::OpenPath(const std::string& path) {
  return IsRemotePortUrl(path) ? OpenRemote(path) : OpenExclusive(path);
}

bool SerialDevice::Open(const std::string& devicePath) {
  Close();
  m_lastOpenPath = devicePath;
  m_lastOpenError = OpenPath(devicePath);
  if (m_lastOpenError.Failed()) ReportSerialOpenFailure(devicePath, m_lastOpenError);
  return IsOpen();
}

bool SerialDevice::OpenComPort(int portNumber) {
  const std::string comName = "COM" + std::to_string(portNumber);
  const std::string path = ResolveComDevice(portNumber);
  m_lastOpenPath = path;
  if (path.empty()) {
    m_lastOpenError = {SerialOpenStep::kLookup, 0};
    ReportSerialOpenFailure(comName, m_lastOpenError);
    return false;
  }
  Close();
  m_lastOpenError = OpenPath(path);
  if (m_lastOpenError.Failed())
    ReportSerialOpenFailure(path + " (" + comName + ")", m_lastOpenError);
  return IsOpen();
}

void SerialDevice::Close() {
  if (m_remote) {
    m_remote.reset();
    m_fd = -1;
    return;
  }
  if (m_fd < 0) return;
  // A pty's tty outlives our opening; leave it openable for the next one.
  ioctl(m_fd, TIOCNXCL);
  close(m_fd);  // also releases the flock
  m_fd = -1;
}

bool SerialDevice::LowerModemLines() {
  if (m_remote) return m_remote->LowerModemLines();
  if (m_fd < 0) return false;
  int lines = TIOCM_DTR | TIOCM_RTS;
  return ioctl(m_fd, TIOCMBIC, &lines) == 0;
}

bool SerialDevice::Purge() {
  if (m_remote) {
    m_remote->DiscardReceived();
    return true;
  }
  return m_fd >= 0 && tcflush(m_fd, TCIOFLUSH) == 0;
}

SerialWaitResult SerialDevice::WaitForInput(int wakeFd, int timeoutMs) const {
  pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  int timeout = wakeFd >= 0 ? -1 : kPollSliceMs;
  if (timeoutMs >= 0) timeout = timeout < 0 ? timeoutMs : std::min(timeout, timeoutMs);
  const int ready = PollRetrying(fds, count, timeout);
  if (ready <= 0) return SerialWaitResult::kWoken;
  // The wake-up wins, so a closing or pausing owner is never kept reading.
  if (count == 2 && (fds[1].revents & POLLIN)) return SerialWaitResult::kWoken;
  const bool gone = (fds[0].revents & kGone) != 0;
  // A hung-up tty also reports POLLIN; bytes that came before the hang-up
  // are still read.
  if ((fds[0].revents & POLLIN) && !(gone && QueuedInput() <= 0)) return SerialWaitResult::kInput;
  return gone ? SerialWaitResult::kHangUp : SerialWaitResult::kWoken;
}

int SerialDevice::QueuedInput() const {
  int queued = 0;
  if (m_fd < 0 || ioctl(m_fd, FIONREAD, &queued) != 0) return -1;
  return queued;
}

int SerialDevice::Read(std::uint8_t* buffer, int maxBytes) {
  if (m_fd < 0) return -1;
  if (maxBytes <= 0) return 0;
  if (m_remote) {
    bool gone = false;
    const int data = m_remote->Read(buffer, maxBytes, &gone);
    if (gone) {
      m_gone = true;
      NoteFailure(&SerialDevice::m_readFailure, {"recv (connection closed)", 0});
    }
    return data;
  }
  ssize_t got;
  do {
    got = read(m_fd, buffer, static_cast<size_t>(maxBytes));
  } while (got < 0 && errno == EINTR);
  if (got > 0) return static_cast<int>(got);
  if (got < 0) {
    if (errno == EAGAIN) return 0;
    if (DeviceGoneError(errno)) m_gone = true;
    NoteFailure(&SerialDevice::m_readFailure, ErrorFromErrno("read"));
    return -1;
  }
  // A raw tty reads 0 both when nothing waits and after a hang-up; only the
  // hang-up leaves the descriptor reporting POLLHUP or POLLERR.
  pollfd probe{m_fd, POLLIN, 0};
  if (PollRetrying(&probe, 1, 0) > 0 && (probe.revents & kGone)) {
    m_gone = true;
    NoteFailure(&SerialDevice::m_readFailure, {"read (hang-up)", 0});
    return -1;
  }
  return 0;
}

int SerialDevice::Write(const std::uint8_t* data, int length, int wakeFd,
                        const std::atomic<int>* runFlag) {
  if (m_fd < 0 || length <= 0) return 0;
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(static_cast<long long>(kWriteTimeoutPerByteMs) * length +
                                kWriteTimeoutConstantMs);
  if (m_remote) {
    bool gone = false;
    const int written = m_remote->Write(data, length, deadline, wakeFd, runFlag, &gone);
    if (gone) {
      m_gone = true;
      NoteFailure(&SerialDevice::m_writeFailure, {"send (connection closed)", 0});
    }
    return written;
  }
  const DescriptorWrite result =
      WriteBefore(m_fd, false, data, length, deadline, wakeFd, runFlag, kPollSliceMs);
  if (result.gone) m_gone = true;
  if (result.failure.Failed()) NoteFailure(&SerialDevice::m_writeFailure, result.failure);
  return result.written;
}

SystemError SerialDevice::ReadFailure() const {
  const std::lock_guard<std::mutex> lock(m_failureMutex);
  return m_readFailure;
}

SystemError SerialDevice::WriteFailure() const {
  const std::lock_guard<std::mutex> lock(m_failureMutex);
  return m_writeFailure;
}

void SerialDevice::NoteFailure(SystemError SerialDevice::*slot, const SystemError& failure) {
  const std::lock_guard<std::mutex> lock(m_failureMutex);
  if (!(this->*slot).Failed()) this->*slot = failure;
}

}  // namespace platform
