// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window's parity letter and stop-bits index become line settings.
#include "platform/serial/serial_device.h"

namespace serial {

// 'N' none, 'O' odd, 'E' even, 'M' mark, 'S' space; any other letter: none.
platform::SerialParity ParityFromLetter(char letter);

// Stop-bits combo index: 0 ("1") one stop bit; 1 ("1.5") and 2 ("2") two stop
// bits. Any other index: one stop bit.
int StopBitsFromIndex(int index);

}  // namespace serial
