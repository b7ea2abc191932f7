// SPDX-License-Identifier: GPL-3.0-or-later
// Speaks termios2 (<asm/termbits.h>), which cannot share a file with <termios.h>.
#include "tests/gui/line_readback.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace qvtest {

namespace {

// Asks the terminal driver for its settings and decodes the c_cflag bits into plain values, using
// the table to turn classic speed codes into baud rates.
struct SpeedCode {
  unsigned code, rate;
};

constexpr SpeedCode kClassicSpeeds[] = {
    {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
    {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
    {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

}  // namespace

LineReadback ReadLineSettings(int fd) {
  termios2 t{};
  LineReadback line;
  // On failure the caller gets the defaults, with ok false and parity '?'.
  if (ioctl(fd, TCGETS2, &t) != 0) return line;
  line.ok = true;
  const unsigned code = t.c_cflag & CBAUD;
  // BOTHER means the rate is a plain number in c_ospeed; a code missing from the table, such as
  // B300, leaves 0.
  line.baudRate = code == BOTHER ? t.c_ospeed : 0;
  for (const SpeedCode& s : kClassicSpeeds) {
    if (s.code == code) line.baudRate = s.rate;
  }
  switch (t.c_cflag & CSIZE) {
    case CS5:
      line.dataBits = 5;
      break;
    case CS6:
      line.dataBits = 6;
      break;
    case CS7:
      line.dataBits = 7;
      break;
    default:
      line.dataBits = 8;
      break;
  }
  if (!(t.c_cflag & PARENB)) {
    line.parity = 'N';
  } else if (t.c_cflag & CMSPAR) {
    line.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
  } else {
    line.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
  }
  line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  // PARENB is not consulted: with it clear, PARODD and CMSPAR give parity 'N' but kind 1 | 2 = 3.
  line.parityKind = ((t.c_cflag & PARODD) ? 1 : 0) | ((t.c_cflag & CMSPAR) ? 2 : 0);
  return line;
}

}  // namespace qvtest
