#pragma once
// Records the requests a test executable makes of tty drivers where a pty
// cannot show their effect: the modem-line requests (TIOCMBIC, TIOCMBIS,
// TIOCMSET) and the line requests (TCSETS2, TCSETSW2, TCSETSF2), which a pty
// partly overrides (it always reports 8 data bits without parity).
// Link ioctl_recorder.cpp into that executable only: it replaces ioctl() for
// the whole process and passes every call on to the real one.
#include <vector>

namespace qvtest {

struct RecordedIoctl {
  int fd;
  unsigned long request;
  // What the argument pointed to: the int of TIOCM_* bits, or the termios2.
  std::vector<unsigned char> argument;
  int result;  // the real ioctl's
};

// The recorded requests since the last call.
std::vector<RecordedIoctl> TakeIoctls();

// The TIOCM_* bits of a modem-line request.
int ModemLinesOf(const RecordedIoctl& call);

}  // namespace qvtest
