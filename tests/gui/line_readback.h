// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line settings a device holds, read back with TCGETS2.

namespace qvtest {

struct LineReadback {
  bool ok = false;
  unsigned baudRate = 0;
  int dataBits = 0;
  char parity = '?';  // 'N', 'O', 'E', 'M', 'S'
  int stopBits = 0;
  // The parity kind without the enable bit, which a pty always clears:
  // PARODD as 1, CMSPAR as 2 (odd 1, mark 3, space 2; none and even 0).
  int parityKind = 0;
};

LineReadback ReadLineSettings(int fd);

}  // namespace qvtest
