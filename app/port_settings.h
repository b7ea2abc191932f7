// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's five combo selections as an open request, read from the
// port-setting tables (res/port_setting_tables.h).

namespace app {

// What one open request asks of the engine.
struct PortRequest {
  int portNumber;
  int baudRate;
  int dataBits;
  int stopBitsIndex;
  char parity;
};

// The five combo selections as an open request. A combo without a selection
// (-1, or any index outside its items) reads as its first row, so the tables
// are never read outside their rows.
PortRequest ReadPortRequest(int portIndex, int baudIndex, int dataBitsIndex, int stopBitsIndex,
                            int parityIndex);

}  // namespace app
