// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/serial_device.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>

#include "platform/serial/ports/com_ports.h"
#include "platform/serial/protocol/remote_port_url.h"
#include "platform/serial/remote/remote_serial_line.h"
#include "platform/serial/serial_line.h"
#include "platform/serial/tty/tty_line.h"

namespace platform {

namespace {

// The backend for a path: the one place that tells them apart.
std::unique_ptr<SerialLine> OpenLine(const std::string& path, SerialOpenError* error) {
  // Both backends return null on failure and describe it in `error`; from here on the device knows
  // only the SerialLine interface.
  if (IsRemotePortUrl(path)) return RemoteSerialLine::Open(path, error);
  return TtyLine::Open(path, error);
}

}  // namespace

SerialDevice::SerialDevice() = default;

SerialDevice::~SerialDevice() {
  Close();
}

bool SerialDevice::OpenPath(const std::string& path, const std::string& subject) {
  // The old line goes first, so that reopening the same port does not compete with it. It stays
  // closed even when the new opening fails.
  Close();
  // What a previous opening met says nothing of this one.
  m_gone = false;
  {
    const std::lock_guard<std::mutex> lock(m_failureMutex);
    m_readFailure = m_writeFailure = {};
  }
  // Has to be empty before OpenLine: RemoteSerialLine::Connect judges its success by this same
  // object, and an old failure would make a good raw TCP connection fail.
  m_lastOpenError = {};
  m_line = OpenLine(path, &m_lastOpenError);
  if (!m_line) ReportSerialOpenFailure(subject, m_lastOpenError);
  return IsOpen();
}

bool SerialDevice::Open(const std::string& devicePath) {
  // Kept for ApplyLineSettings, which may have to report a refusal long after the opening.
  m_lastOpenPath = devicePath;
  return OpenPath(devicePath, devicePath);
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
  // The user sees both names: if COM3 resolves to /dev/ttyUSB0, the failure is reported for
  // "/dev/ttyUSB0 (COM3)".
  return OpenPath(path, path + " (" + comName + ")");
}

void SerialDevice::Close() {
  m_line.reset();
  m_flowHoldsWrites = false;
}

int SerialDevice::Fd() const {
  return m_line ? m_line->Fd() : -1;
}

// False has two meanings: the port is still open with the line it had, or it was closed because
// the settings were refused. Callers have to ask IsOpen() to tell them apart.
bool SerialDevice::ApplyLineSettings(const SerialLineSettings& settings, bool failWhenRejected) {
  if (!m_line || !ValidLineSettings(settings)) return false;
  SerialOpenError refusal;
  if (m_line->ApplyLineSettings(settings, &refusal)) {
    // Write reads this to choose its time limit, so it changes only once the settings are in
    // force.
    m_flowHoldsWrites = settings.flowControl != SerialFlowControl::kNone;
    return true;
  }
  // The backend said no without naming a failure. `failWhenRejected` turns that into one, with the
  // errno's text added only when there is an errno.
  if (!refusal.Failed() && failWhenRejected) {
    refusal = {SerialOpenStep::kLineSettings, refusal.err,
               "the driver does not take " + std::to_string(settings.baudRate) + " baud" +
                   (refusal.err != 0 ? ": " + ErrnoText(refusal.err) : std::string())};
  }
  if (!refusal.Failed()) return false;  // the driver's own line stays
  // The port is no use with a line other than the one asked for.
  m_lastOpenError = refusal;
  ReportSerialOpenFailure(m_lastOpenPath, refusal);
  // Closed after the report; m_lastOpenError survives Close, so the reason can still be asked for.
  Close();
  return false;
}

bool SerialDevice::SetModemLines(ModemLines lines) {
  return m_line && m_line->SetModemLines(lines);
}

bool SerialDevice::SetBreak(bool on) {
  return m_line && m_line->SetBreak(on);
}

bool SerialDevice::HasLineControl() const {
  return m_line && m_line->HasLineControl();
}

std::optional<SerialLineSettings> SerialDevice::LineInForce() {
  if (!m_line) return std::nullopt;
  return m_line->LineInForce();
}

void SerialDevice::WatchLine(LineEvents* events) {
  if (m_line) m_line->WatchLine(events);
}

bool SerialDevice::Purge() {
  return m_line && m_line->Purge();
}

// One wait, not a loop: kWoken also stands for a timeout, a failed poll or a mere flush, so the
// caller checks its own state and calls again.
SerialWaitResult SerialDevice::WaitForInput(int wakeFd, int timeoutMs) {
  if (!m_line) return SerialWaitResult::kHangUp;
  const int fd = m_line->Fd();
  pollfd fds[2] = {{fd, static_cast<short>(POLLIN | m_line->ExtraPollEvents()), 0},
                   {wakeFd, POLLIN, 0}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  // Without a wake descriptor nothing can interrupt poll(), so it wakes every kPollSliceMs. With
  // one, a negative `timeoutMs` waits without limit and 50 waits 50 ms; without one, 50 gives the
  // shorter of 50 and the slice.
  int timeout = wakeFd >= 0 ? -1 : kPollSliceMs;
  if (timeoutMs >= 0) timeout = timeout < 0 ? timeoutMs : std::min(timeout, timeoutMs);
  const int ready = PollRetrying(fds, count, timeout);
  if (ready <= 0) return SerialWaitResult::kWoken;
  // Done before the wake-up is looked at, so owed bytes get their chance even when the owner is
  // pausing.
  if (fds[0].revents & POLLOUT) m_line->Writable();
  // The wake-up wins, so a closing or pausing owner is never kept reading.
  if (count == 2 && (fds[1].revents & POLLIN)) return SerialWaitResult::kWoken;
  const bool gone = (fds[0].revents & kHangUpEvents) != 0;
  // A hung-up tty also reports POLLIN; bytes that came before the hang-up
  // are still read.
  if ((fds[0].revents & POLLIN) && !(gone && QueuedInput() <= 0)) return SerialWaitResult::kInput;
  if (!gone) return SerialWaitResult::kWoken;
  // Asked once and stored, since a socket gives up its pending error only on the first query.
  if (const SystemError reason = m_line->HangUpReason(); reason.Failed()) {
    NoteFailure(&SerialDevice::m_readFailure, reason);
  }
  return SerialWaitResult::kHangUp;
}

// -1 means unknown (no line, or the query failed), 0 an empty queue. WaitForInput treats both as
// nothing left to read after a hang-up.
int SerialDevice::QueuedInput() const {
  int queued = 0;
  if (!m_line || ioctl(m_line->Fd(), FIONREAD, &queued) != 0) return -1;
  return queued;
}

int SerialDevice::Read(std::uint8_t* buffer, int maxBytes) {
  if (!m_line) return -1;
  // Keeps a size of 0 from the backend, where a recv() of nothing looks like a closed connection.
  if (maxBytes <= 0) return 0;
  const LineIo got = m_line->Read(buffer, maxBytes);
  // Only ever set here; it stays until the next OpenPath clears it.
  if (got.gone) m_gone = true;
  if (got.failure.Failed()) NoteFailure(&SerialDevice::m_readFailure, got.failure);
  return got.count;
}

int SerialDevice::Write(const std::uint8_t* data, int length, int wakeFd,
                        const std::atomic<int>* runFlag) {
  if (!m_line || length <= 0) return 0;
  // Without flow control the limit grows with the data: 100 bytes get 100 times
  // kWriteTimeoutPerByteMs plus the constant. With it the other side may hold the data back, which
  // says nothing about size, so a fixed wait applies. The cast keeps a large length from
  // overflowing int.
  const auto deadline =
      std::chrono::steady_clock::now() +
      (m_flowHoldsWrites
           ? kHeldWriteWait
           : std::chrono::milliseconds(static_cast<long long>(kWriteTimeoutPerByteMs) * length +
                                       kWriteTimeoutConstantMs));
  const LineIo written = m_line->Write(data, length, deadline, wakeFd, runFlag);
  if (written.gone) m_gone = true;
  if (written.failure.Failed()) NoteFailure(&SerialDevice::m_writeFailure, written.failure);
  // May be less than `length` without any failure, as after a timeout or wake-up; WriteFailure
  // tells the difference.
  return written.count;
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
  // The first failure is kept, as later ones are often just its consequences. `slot` selects the
  // read or the write side, and OpenPath empties both.
  if (!(this->*slot).Failed()) this->*slot = failure;
}

}  // namespace platform
