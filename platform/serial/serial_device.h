// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One serial port opened for the serial engine, whatever is behind it: a
// local tty or a port on a serial server (the backends, see serial_line.h).
// Opening, line settings, modem lines, purging, waiting for input, reading,
// and writing with a deadline. Every call is made by one thread at a time,
// except that the reader's (WaitForInput, QueuedInput, Read) and the
// writer's (Write) may overlap, and the waits can be ended from another
// thread through a wake-up descriptor.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/serial/descriptor_write.h"
#include "platform/serial/line_control.h"
#include "platform/serial/line_settings.h"
#include "platform/serial/open_error.h"
#include "platform/system_error.h"

namespace platform {

enum class SerialWaitResult {
  kInput,   // bytes can be read (possibly together with a hang-up: read them first)
  kWoken,   // the wake-up descriptor is readable, or a polling slice passed
  kHangUp,  // the device is gone (hang-up or error) and nothing is left to read
};

class SerialLine;

class SerialDevice {
 public:
  // A write may take 1000 ms per byte plus 1000 ms; bytes still unwritten
  // when this deadline passes are lost.
  static constexpr int kWriteTimeoutPerByteMs = 1000;
  static constexpr int kWriteTimeoutConstantMs = 1000;
  // With flow control the far end holds writes as long as it likes: bytes
  // wait for it (or for the wake-up) rather than being lost at a deadline.
  static constexpr std::chrono::hours kHeldWriteWait{24 * 365};
  // Without a wake-up descriptor, waits poll in slices of this length so that
  // their caller can look at its flags.
  static constexpr int kPollSliceMs = kWaitSliceMs;

  SerialDevice();
  ~SerialDevice();
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // Opens `devicePath`: a remote port's address (protocol/remote_port_url.h)
  // connects to its server (remote/remote_serial_line.h), any other path is
  // a tty opened exclusively (tty/tty_line.h). On failure LastOpenError()
  // says why, and one line saying so (see DescribeSerialOpenError) goes to
  // standard error. Each opening starts with no failure and not gone.
  bool Open(const std::string& devicePath);
  // Opens the device that "COMn" names (see com_ports.h); false when the
  // number maps to nothing or the device cannot be opened. The line on
  // standard error names the device path and the COM name.
  bool OpenComPort(int portNumber);
  // Why the last Open or OpenComPort failed; step kNone after a success.
  const SerialOpenError& LastOpenError() const { return m_lastOpenError; }
  // The path the last Open or OpenComPort tried ("" when a COM name mapped
  // to nothing).
  const std::string& LastOpenPath() const { return m_lastOpenPath; }
  void Close();
  bool IsOpen() const { return m_line != nullptr; }
  int Fd() const;

  // Raw 8-bit line without input parity checking, built from zero, with the
  // flow control asked for. False when a value is out of range (nothing is
  // applied then) or the driver rejects the settings. An RFC 2217 port asks its server and waits
  // for the answers: a value it does not take closes the port, with
  // LastOpenError() saying which (kLineSettings). A raw TCP port keeps the
  // server's settings (true).
  // With `failWhenRejected` a rate the driver rejects closes the port too,
  // LastOpenError() saying so (a typed rate: the user learns it was not
  // taken).
  bool ApplyLineSettings(const SerialLineSettings& settings, bool failWhenRejected = false);
  // Sets DTR and RTS in one request. False when the driver has no modem
  // lines (a pty, a raw TCP port).
  bool SetModemLines(ModemLines lines);
  // Starts or ends a break; false where none can be sent (raw TCP).
  bool SetBreak(bool on);
  // False where the port has no modem lines or break to drive (raw TCP).
  bool HasLineControl() const;
  // The line as the device has it now (the rate the driver made, which may
  // differ from the one asked); nothing where it cannot be read.
  std::optional<SerialLineSettings> LineInForce();
  // Reports modem-line changes and refused controls to `events` (from a
  // thread of the backend) until the port closes; `events` outlives it.
  void WatchLine(LineEvents* events);
  // Discards what waits in the driver's input and output queues (for a
  // remote port: what has arrived from the server).
  bool Purge();

  // Blocks until input, a hang-up, or `wakeFd` (when >= 0) becomes readable,
  // or for `timeoutMs` at most when that is >= 0 (then kWoken). Without a
  // wake-up descriptor it returns kWoken after kPollSliceMs at the latest.
  // Bytes a remote port owes its server are sent meanwhile, when it can take
  // them.
  SerialWaitResult WaitForInput(int wakeFd, int timeoutMs = -1);
  // Bytes waiting in the driver's input queue; -1 when the driver cannot say.
  int QueuedInput() const;
  // Reads at most `maxBytes` without blocking. Returns the count read (0 when
  // nothing waited), or -1 when the device is gone or failed.
  int Read(std::uint8_t* buffer, int maxBytes);
  // Writes `length` bytes before the write deadline (kHeldWriteWait while
  // flow control is on). Ends early when the
  // device fails, when `wakeFd` becomes readable, or when `*runFlag` (checked
  // between slices if given) turns 0. Returns the count written.
  int Write(const std::uint8_t* data, int length, int wakeFd,
            const std::atomic<int>* runFlag = nullptr);
  // True once a Read or Write of this opening found the device gone (see
  // DeviceGoneError). Any thread may ask.
  bool Gone() const { return m_gone.load(); }
  // The first failed read (or hang-up seen by a read) and the first failed
  // write of this opening; a hang-up has no errno. Any thread may ask.
  SystemError ReadFailure() const;
  SystemError WriteFailure() const;

 private:
  // Keeps `failure` in `slot` unless it already holds one.
  void NoteFailure(SystemError SerialDevice::*slot, const SystemError& failure);

  bool OpenPath(const std::string& path, const std::string& subject);

  std::unique_ptr<SerialLine> m_line;  // the backend, while a port is open
  SerialOpenError m_lastOpenError;
  std::string m_lastOpenPath;
  std::atomic<bool> m_gone{false};
  bool m_flowHoldsWrites = false;  // the line in force has flow control
  mutable std::mutex m_failureMutex;
  SystemError m_readFailure;
  SystemError m_writeFailure;
};

}  // namespace platform
