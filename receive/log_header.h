// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receive log's line header: the template as the main window keeps it,
// and its expansion with the line number.
#include <cstddef>
#include <string_view>

#include "send/line_template.h"

namespace receive {

// The template field of the main window: 255 bytes and the terminator.
inline constexpr size_t kLogHeaderAnsiSize = 256;

// The expansion buffer: 4 bytes per template byte at most (a "%C" gives 8),
// so the longest template's header (1017 bytes) fits whole, with its NUL.
inline constexpr size_t kLogHeaderBufferSize = 1024;

// The line number of %C runs from 1 to 99999999 and then wraps to 0.
inline constexpr int kLogLineSeqModulus = 100000000;

// Copies the ANSI bytes `ansi` into `field`, NUL-terminated. Bytes past the
// field's 255 are cut at a character boundary: a double-byte character that
// would not fit whole is left out with everything after it.
void StoreLogHeaderAnsi(std::string_view ansi, char (&field)[kLogHeaderAnsiSize]);

// Expands `headerAnsi` into `out` (NUL-terminated) with the clock values.
// Each %C first advances `lineSeq` (modulo 100000000) and then gives it as
// "%08d". Returns the number of bytes before the NUL.
size_t ExpandLogHeader(std::string_view headerAnsi, const send::ClockValues& clock, int& lineSeq,
                       char (&out)[kLogHeaderBufferSize]);

}  // namespace receive
