// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the line strip needs of the window that holds it: the port's state
// and the line calls of the serial engine, the hint line, and word that a
// setting changed.
#include <string_view>

#include "platform/serial/line_control.h"

namespace line {

class LineStripHost {
 public:
  virtual ~LineStripHost() = default;
  virtual bool PortOpen() const = 0;
  // Whether the open port has DTR and RTS to drive (a pty and a raw TCP
  // port have not) and can send a break (a raw TCP port cannot).
  virtual bool PortHasModemLines() const = 0;
  virtual bool PortCanBreak() const = 0;
  // On the open port; false when the driver or server cannot.
  virtual bool DriveModemLines(platform::ModemLines lines) = 0;
  virtual bool DriveBreak(bool on) = 0;
  virtual void ShowLineHint(std::u16string_view text) = 0;
  // A setting of the strip changed (the options the strip was given).
  virtual void LineOptionsChanged() = 0;
};

}  // namespace line
