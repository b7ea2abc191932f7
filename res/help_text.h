// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help page's text, as the pieces the page appends one after another.
#include <span>
#include <string_view>

namespace res {

// Every piece ends with CR LF; a piece that closes a section ends with a
// second CR LF, which leaves an empty line after it.
std::span<const std::u16string_view> HelpTextPieces();

}  // namespace res
