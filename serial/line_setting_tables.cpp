// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/line_setting_tables.h"

#include <iterator>

namespace {

// Two fixed tables turn settings into device values: letters are looked up by scanning rows, stop
// bits by direct position.
struct ParityRow {
  char letter;
  platform::SerialParity parity;
};

constexpr ParityRow kParityRows[] = {
    {'N', platform::SerialParity::kNone},  {'O', platform::SerialParity::kOdd},
    {'E', platform::SerialParity::kEven},  {'M', platform::SerialParity::kMark},
    {'S', platform::SerialParity::kSpace},
};

// Index 1 is shown as "1.5" and gives two stop bits, like index 2.
constexpr int kStopBitsByIndex[] = {1, 2, 2};

}  // namespace

namespace serial {

platform::SerialParity ParityFromLetter(char letter) {
  for (const ParityRow& row : kParityRows) {
    // Case matters: 'e' matches no row and ends as no parity.
    if (row.letter == letter) return row.parity;
  }
  return platform::SerialParity::kNone;
}

int StopBitsFromIndex(int index) {
  // Checked before the table is read, since -1 or 3 would fall outside its three entries.
  if (index < 0 || index >= static_cast<int>(std::size(kStopBitsByIndex))) return 1;
  return kStopBitsByIndex[index];
}

}  // namespace serial
