// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial ports present, as the hint line and the port combo's tooltip
// report them.
#include <string>
#include <vector>

#include "platform/serial/ports/com_ports.h"

namespace app {

// "当前系统中有%d个串口:  " followed by " COM3; COM4; " for the ports given.
std::u16string FormatPortListHint(const std::vector<platform::SerialPortEntry>& ports);

// One line per port: "COM3  /dev/ttyUSB0  0403:6001 FT232R USB UART".
std::u16string FormatPortToolTip(const std::vector<platform::SerialPortEntry>& ports);

}  // namespace app
