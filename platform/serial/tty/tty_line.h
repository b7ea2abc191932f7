// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A local serial device (a tty) as a SerialLine: opened exclusively, set
// through termios2, written and read without blocking.
#include <memory>
#include <string>

#include "platform/serial/serial_line.h"
#include "platform/serial/tty/tty_modem_watch.h"

namespace platform {

class TtyLine final : public SerialLine {
 public:
  // Opens the tty at `path` for reading and writing, non-blocking, without
  // making it the controlling terminal, and exclusively: an advisory flock
  // plus TIOCEXCL. Fails when the path is missing, is not a terminal, or is
  // held by another opening that took either lock. A driver without
  // TIOCEXCL (ENOTTY, EINVAL) is opened with the flock alone.
  static std::unique_ptr<SerialLine> Open(const std::string& path, SerialOpenError* error);

  ~TtyLine() override;
  TtyLine(const TtyLine&) = delete;
  TtyLine& operator=(const TtyLine&) = delete;

  int Fd() const override { return m_fd; }
  // Raw 8-bit line without input parity checking, built from zero, with
  // the flow control asked for (CRTSCTS, or IXON and IXOFF with the usual
  // DC1/DC3) and HUPCL unless the lines are to stay at close.
  bool ApplyLineSettings(const SerialLineSettings& settings, SerialOpenError* refusal) override;
  // TIOCMGET, then one TIOCMSET that changes DTR and RTS and keeps the
  // driver's other bits (OUT2 enables a PC UART's interrupt).
  bool SetModemLines(ModemLines lines) override;
  bool SetBreak(bool on) override;
  // Read back with TCGETS2: the rate the driver made, its frame and flow.
  std::optional<SerialLineSettings> LineInForce() override;
  void WatchLine(LineEvents* events) override;
  bool Purge() override;
  LineIo Read(std::uint8_t* buffer, int maxBytes) override;
  LineIo Write(const std::uint8_t* data, int length, Clock::time_point deadline, int wakeFd,
               const std::atomic<int>* runFlag) override;

 private:
  explicit TtyLine(int fd) : m_fd(fd) {}

  int m_fd;
  std::unique_ptr<TtyModemWatch> m_modemWatch;
};

}  // namespace platform
