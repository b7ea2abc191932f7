// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/port_settings.h"

#include "res/port_setting_tables.h"

namespace app {

namespace {

using namespace res;

// Turns the selected rows of five combos into the values of an open request. Each index goes
// through RowOrFirst before use, which keeps the lookups in range as long as no table is empty.
int RowOrFirst(int index, int rows) {
  return index >= 0 && index < rows ? index : 0;
}

}  // namespace

PortRequest ReadPortRequest(int portIndex, int baudIndex, int dataBitsIndex, int stopBitsIndex,
                            int parityIndex) {
  PortRequest request{};
  // Rows count from 0 and ports from 1: row 2 is port 3.
  request.portNumber = RowOrFirst(portIndex, kPortCount) + 1;
  request.baudRate = kBaudRates[RowOrFirst(baudIndex, static_cast<int>(kBaudRates.size()))];
  request.dataBits = kDataBits[RowOrFirst(dataBitsIndex, static_cast<int>(kDataBits.size()))];
  request.stopBitsIndex = RowOrFirst(stopBitsIndex, static_cast<int>(kStopBitsItems.size()));
  request.parity =
      kParityRows[RowOrFirst(parityIndex, static_cast<int>(kParityRows.size()))].letter;
  return request;
}

}  // namespace app
