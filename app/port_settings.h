#pragma once
// The port-setting tables of the main window: the combo index selects the row.
#include <array>

namespace app {

inline constexpr std::array<int, 16> kBaudRates = {1200,   2400,   4800,   9600,   14400, 19200,
                                                   38400,  43000,  57600,  115200, 12800, 230400,
                                                   256000, 460800, 921600, 1382400};
inline constexpr std::array<int, 4> kDataBits = {8, 7, 6, 5};
inline constexpr int kStopBitsRows = 3;  // "1", "1.5", "2": the engine takes the index
inline constexpr std::array<char, 5> kParityLetters = {'N', 'O', 'E', 'M', 'S'};
inline constexpr int kPortCount = 255;  // COM1 … COM255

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
