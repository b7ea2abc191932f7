#include "app/port_settings.h"

namespace app {

namespace {

int RowOrFirst(int index, int rows) {
  return index >= 0 && index < rows ? index : 0;
}

}  // namespace

PortRequest ReadPortRequest(int portIndex, int baudIndex, int dataBitsIndex, int stopBitsIndex,
                            int parityIndex) {
  PortRequest request{};
  request.portNumber = RowOrFirst(portIndex, kPortCount) + 1;
  request.baudRate = kBaudRates[RowOrFirst(baudIndex, static_cast<int>(kBaudRates.size()))];
  request.dataBits = kDataBits[RowOrFirst(dataBitsIndex, static_cast<int>(kDataBits.size()))];
  request.stopBitsIndex = RowOrFirst(stopBitsIndex, kStopBitsRows);
  request.parity = kParityLetters[RowOrFirst(parityIndex, static_cast<int>(kParityLetters.size()))];
  return request;
}

}  // namespace app
