#pragma once
// Wide text to the bytes that go to the port, and back, through the process's
// ANSI code page (CP936).
#include <string>
#include <string_view>

namespace send {

// The ANSI form of `text`, without a terminator: its size is the byte length.
// The text ends at its first U+0000, as a terminated string would. Characters
// the code page cannot hold become '?'; a failed conversion gives "".
std::string ToAnsi(std::u16string_view text);

// The wide text of ANSI bytes, which end at their first NUL byte. Bytes the
// code page cannot decode become U+FFFD; a failed conversion gives "".
std::u16string FromAnsi(std::string_view bytes);

}  // namespace send
