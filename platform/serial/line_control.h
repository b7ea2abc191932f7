// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modem lines of a serial port beside its data: the two we drive (DTR,
// RTS) and the four the far end drives (CTS, DSR, DCD, RI), and what a
// backend tells of them while the port is open.
#include <string>

namespace platform {

// Our output lines; true is asserted (TIOCM_DTR / TIOCM_RTS set: on a
// USB-UART's TTL pins, which are active low, the pin is low).
struct ModemLines {
  bool dtr = false;
  bool rts = false;
  bool operator==(const ModemLines&) const = default;
};

// The far end's lines; true is asserted.
struct ModemStatus {
  bool cts = false;
  bool dsr = false;
  bool dcd = false;
  bool ri = false;
  bool operator==(const ModemStatus&) const = default;
};

// What a backend reports while a port is open, from a thread of its own
// (the tty's modem watch) or the reader's (a serial server's notices).
class LineEvents {
 public:
  virtual ~LineEvents() = default;
  // The far end's lines changed (or are first known).
  virtual void ModemStatusChanged(const ModemStatus& status) = 0;
  // A serial server answered a control request with another value:
  // `text` names what was asked and what it answered.
  virtual void ControlRefused(const std::string& text) = 0;
};

}  // namespace platform
