#pragma once
// The line settings a device holds, read back with TCGETS2.

namespace qvtest {

struct LineReadback {
  bool ok = false;
  unsigned baudRate = 0;
  int dataBits = 0;
  char parity = '?';  // 'N', 'O', 'E', 'M', 'S'
  int stopBits = 0;
};

LineReadback ReadLineSettings(int fd);

}  // namespace qvtest
