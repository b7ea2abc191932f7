// SPDX-License-Identifier: GPL-3.0-or-later
// TtyLine::ApplyLineSettings and LineInForce, kept apart because it speaks termios2
// (<asm/termbits.h>), which cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "platform/serial/tty/tty_line.h"

namespace platform {

namespace {

struct SpeedCode {
  int baudRate;
  unsigned code;
};

// Rates with a classic speed constant; any other rate goes through BOTHER.
constexpr SpeedCode kSpeedCodes[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

constexpr unsigned char kXon = 0x11;   // DC1
constexpr unsigned char kXoff = 0x13;  // DC3

unsigned SpeedCodeFor(int baudRate) {
  for (const SpeedCode& row : kSpeedCodes) {
    if (row.baudRate == baudRate) return row.code;
  }
  return BOTHER;
}

constexpr unsigned kSizeCodes[] = {CS5, CS6, CS7, CS8};  // 5 … 8 data bits

unsigned ParityFlags(SerialParity parity) {
  switch (parity) {
    case SerialParity::kOdd:
      return PARENB | PARODD;
    case SerialParity::kEven:
      return PARENB;
    case SerialParity::kMark:  // sticky parity bit, set
      return PARENB | CMSPAR | PARODD;
    case SerialParity::kSpace:  // sticky parity bit, clear
      return PARENB | CMSPAR;
    case SerialParity::kNone:
      break;
  }
  return 0;
}

int DataBitsOf(unsigned cflag) {
  for (int bits = 5; bits < 8; ++bits) {
    if ((cflag & CSIZE) == kSizeCodes[bits - 5]) return bits;
  }
  return 8;
}

SerialParity ParityOf(unsigned cflag) {
  if (!(cflag & PARENB)) return SerialParity::kNone;
  const bool odd = (cflag & PARODD) != 0;
  if (cflag & CMSPAR) return odd ? SerialParity::kMark : SerialParity::kSpace;
  return odd ? SerialParity::kOdd : SerialParity::kEven;
}

}  // namespace

std::optional<SerialLineSettings> TtyLine::LineInForce() {
  termios2 line{};
  if (ioctl(m_fd, TCGETS2, &line) != 0) return std::nullopt;
  SerialLineSettings settings;
  settings.baudRate = static_cast<int>(line.c_ospeed);
  settings.dataBits = DataBitsOf(line.c_cflag);
  settings.parity = ParityOf(line.c_cflag);
  settings.stopBits = (line.c_cflag & CSTOPB) ? 2 : 1;
  if (line.c_cflag & CRTSCTS) {
    settings.flowControl = SerialFlowControl::kRtsCts;
  } else if (line.c_iflag & IXON) {
    settings.flowControl = SerialFlowControl::kXonXoff;
  }
  settings.dropLinesOnClose = (line.c_cflag & HUPCL) != 0;
  return settings;
}

bool TtyLine::ApplyLineSettings(const SerialLineSettings& settings, SerialOpenError* refusal) {
  termios2 current{};
  if (ioctl(m_fd, TCGETS2, &current) != 0) return false;

  // Built from zero: no input processing (no parity check, no CR/LF
  // mapping), no output processing, no echo or signals; flow control only
  // as asked; reads return what is there (VMIN 0, VTIME 0).
  termios2 line{};
  line.c_line = current.c_line;
  line.c_cflag = SpeedCodeFor(settings.baudRate) | kSizeCodes[settings.dataBits - 5] | CREAD |
                 CLOCAL | ParityFlags(settings.parity) | (settings.stopBits == 2 ? CSTOPB : 0) |
                 (settings.dropLinesOnClose ? HUPCL : 0);
  if (settings.flowControl == SerialFlowControl::kRtsCts) line.c_cflag |= CRTSCTS;
  if (settings.flowControl == SerialFlowControl::kXonXoff) {
    line.c_iflag = IXON | IXOFF;
    line.c_cc[VSTART] = kXon;
    line.c_cc[VSTOP] = kXoff;
  }
  // The input rate follows the output rate (CIBAUD left 0).
  line.c_ispeed = static_cast<speed_t>(settings.baudRate);
  line.c_ospeed = static_cast<speed_t>(settings.baudRate);
  if (ioctl(m_fd, TCSETS2, &line) == 0) return true;
  // Not a failed opening by itself: the caller decides (refusal's errno only).
  *refusal = {SerialOpenStep::kNone, errno};
  return false;
}

}  // namespace platform
