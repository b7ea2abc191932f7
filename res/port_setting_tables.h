// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The port settings the main window offers. The combo index selects the row;
// the combos' items are made from these rows, so what the user picks and what
// the engine is asked for come from one table.
#include <array>
#include <string_view>

#include "platform/serial/ports/com_ports.h"

namespace res {

// COM1 … COM255: the port number is the port combo's index + 1.
inline constexpr int kPortCount = platform::kMaxComNumber;

// Row 7 is 43000 and row 10 is 12800 (not 128000), as the window has always offered.
inline constexpr std::array<int, 16> kBaudRates = {1200,   2400,   4800,   9600,   14400, 19200,
                                                   38400,  43000,  57600,  115200, 12800, 230400,
                                                   256000, 460800, 921600, 1382400};
inline constexpr std::array<int, 4> kDataBits = {8, 7, 6, 5};
// The engine takes the stop-bits index itself.
inline constexpr std::array<std::u16string_view, 3> kStopBitsItems = {u"1", u"1.5", u"2"};

struct ParityRow {
  char letter;  // what the engine is asked for
  std::u16string_view item;
};
inline constexpr std::array<ParityRow, 5> kParityRows = {
    {{'N', u"NO"}, {'O', u"ODD"}, {'E', u"EVEN"}, {'M', u"MARK"}, {'S', u"SPACE"}}};

}  // namespace res
