// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a serial backend does for SerialDevice: one opened port, a local tty
// (tty/tty_line.h) or a port on a serial server (remote/remote_serial_line.h).
// SerialDevice keeps what all backends share (the waits, the failures of an
// opening, the messages); a backend only moves bytes and sets its line.
// The reader's calls (Read, Writable, HangUpReason) and the writer's (Write)
// may run at the same time; the rest run while neither does.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/serial/line_control.h"
#include "platform/serial/line_settings.h"
#include "platform/serial/open_error.h"
#include "platform/system_error.h"

namespace platform {

// What a Read or Write did.
struct LineIo {
  int count = 0;        // bytes read or written (data bytes for a remote port)
  bool gone = false;    // the far end went away
  SystemError failure;  // the call that failed, or the hang-up that was seen
};

class SerialLine {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~SerialLine() = default;

  // A descriptor that polls readable when input or the end has come.
  virtual int Fd() const = 0;
  // Sets the line. False when the driver rejects it (the port stays open;
  // `refusal->err` may hold the driver's errno), or when a serial server
  // does not take it (`*refusal` then says why and the port is of no use).
  virtual bool ApplyLineSettings(const SerialLineSettings& settings, SerialOpenError* refusal) = 0;
  // Sets DTR and RTS together, in one request to the driver or server (a
  // board's reset circuit reacts to the two differing even for a moment);
  // false when the line has no modem lines.
  virtual bool SetModemLines(ModemLines lines) = 0;
  // Starts or ends a break (the line held at space); false where there is
  // none to send.
  virtual bool SetBreak(bool on) = 0;
  // False where the line has no modem lines or break to drive (raw TCP).
  virtual bool HasLineControl() const { return true; }
  // The line as the device has it now; nothing where it cannot be read.
  virtual std::optional<SerialLineSettings> LineInForce() = 0;
  // Reports to `events` (which outlives this line) until the line closes.
  virtual void WatchLine(LineEvents* events) = 0;
  // Drops what has arrived and, where the driver can, what waits to go out.
  virtual bool Purge() = 0;
  // Reads at most `maxBytes` without blocking; count -1 when gone or failed.
  virtual LineIo Read(std::uint8_t* buffer, int maxBytes) = 0;
  // Writes before `deadline`; stops early when `wakeFd` becomes readable or
  // `*runFlag` turns 0.
  virtual LineIo Write(const std::uint8_t* data, int length, Clock::time_point deadline, int wakeFd,
                       const std::atomic<int>* runFlag) = 0;

  // What a wait for input also waits for beside POLLIN: POLLOUT while bytes
  // a backend owes its peer wait to go out.
  virtual short ExtraPollEvents() const { return 0; }
  // The descriptor polled writable during a wait for input: send what is
  // owed, without waiting.
  virtual void Writable() {}
  // The descriptor polled a hang-up or an error with nothing left to read:
  // the reason, where the backend can tell one.
  virtual SystemError HangUpReason() const { return {}; }
};

}  // namespace platform
