// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/log_header.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace receive {

namespace {

// A lead byte of a CP936 double-byte character.
bool IsLeadByte(unsigned char b) {
  return b >= 0x81 && b <= 0xFE;
}

}  // namespace

void StoreLogHeaderAnsi(std::string_view ansi, char (&field)[kLogHeaderAnsiSize]) {
  const size_t capacity = kLogHeaderAnsiSize - 1;
  size_t kept = 0;
  while (kept < ansi.size()) {
    const size_t width = IsLeadByte(static_cast<unsigned char>(ansi[kept])) ? 2 : 1;
    if (kept + width > capacity) break;
    kept += width;
  }
  kept = std::min(kept, ansi.size());  // a lead byte at the very end is kept alone
  ansi.copy(field, kept);
  field[kept] = '\0';
}

size_t ExpandLogHeader(std::string_view headerAnsi, const send::ClockValues& clock, int& lineSeq,
                       char (&out)[kLogHeaderBufferSize]) {
  const auto nextLineNumber = [&lineSeq] {
    lineSeq = static_cast<int>((static_cast<long long>(lineSeq) + 1) % kLogLineSeqModulus);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", lineSeq);
    return std::string(digits);
  };
  return send::ExpandLineTemplate(headerAnsi, clock, nextLineNumber, out, sizeof out);
}

}  // namespace receive
