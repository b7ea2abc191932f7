// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The %-template of the send prefix and the log's line header.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace send {

// Year, month, day, hour, minute and second, as the clock fields hold them.
using ClockValues = platform::ClockFields;

// Gives the text of one %C. Called once per %C expanded, so a caller whose
// number advances per occurrence (the log's line number) can do so here.
using SequenceText = std::function<std::string()>;

// Expands the template `tmpl` (ANSI bytes) into out[0 .. outSize):
//   %Y the year as "%4u", its first 4 characters;
//   %M %D %h %m %s month, day, hour, minute, second as "%02u", first 2 characters;
//   %C the caller's sequence text;  %% one '%';
//   '%' and any other byte after it (or the end) give nothing.
// Values are formatted as unsigned: -1 reads 4294967295, so its field shows
// "4294" or "42". The output is cut where the buffer ends, keeping room for the
// terminating NUL that is always written (when outSize > 0); the walk stops
// there, so a %C beyond the cut is not asked for. Returns the number of bytes
// written before the NUL.
size_t ExpandLineTemplate(std::string_view tmpl, const ClockValues& clock,
                          const SequenceText& sequenceText, char* out, size_t outSize);

// The same with one fixed text for every %C.
size_t ExpandLineTemplate(std::string_view tmpl, const ClockValues& clock,
                          std::string_view sequenceText, char* out, size_t outSize);

}  // namespace send
