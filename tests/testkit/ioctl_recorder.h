// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records the requests a test executable makes of tty drivers where a pty
// cannot show their effect: the modem-line requests (TIOCMBIC, TIOCMBIS,
// TIOCMSET), the break (TIOCSBRK, TIOCCBRK) and the line requests (TCSETS2,
// TCSETSW2, TCSETSF2), which a pty partly overrides (it always reports 8
// data bits without parity). It can also stand in for a driver with modem
// lines on a pty, which has none (FakeModemDriver).
// Link ioctl_recorder.cpp into that executable only: it replaces ioctl() for
// the whole process and passes every other call on to the real one.
#include <string>
#include <vector>

namespace qvtest {

struct RecordedIoctl {
  int fd;
  unsigned long request;
  // What the argument pointed to: the int of TIOCM_* bits, or the termios2;
  // empty for the break.
  std::vector<unsigned char> argument;
  int result;  // the real ioctl's, or the fake driver's
};

// The recorded requests since the last call.
std::vector<RecordedIoctl> TakeIoctls();

// The TIOCM_* bits of a modem-line request.
int ModemLinesOf(const RecordedIoctl& call);

// While it lives, the modem-line requests on every opening of the tty at
// `path` are answered as a driver
// with modem lines answers them: TIOCMGET gives the input lines set here
// and the output lines TIOCMSET/TIOCMBIS/TIOCMBIC set; TIOCMIWAIT waits
// until an input line changes (or a signal comes: EINTR), or, for a driver
// that cannot wait, fails with EINVAL.
class FakeModemDriver {
 public:
  explicit FakeModemDriver(const std::string& path, bool canWait = true);
  ~FakeModemDriver();
  FakeModemDriver(const FakeModemDriver&) = delete;
  FakeModemDriver& operator=(const FakeModemDriver&) = delete;

  // The far end raises or drops CTS, DSR, CD, RI (TIOCM_* bits).
  void SetInputLines(int bits);
  // DTR and RTS as the port set them last (TIOCM_DTR | TIOCM_RTS bits).
  int OutputLines() const;
  // From now on a line request (TCSETS2) with a rate above `rate` fails with
  // EINVAL, as a driver that cannot make the rate answers.
  void RefuseRatesAbove(unsigned rate);

 private:
  unsigned long m_device;  // st_rdev of the tty
};

}  // namespace qvtest
