// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wide text to the bytes that go to the port, and back. Payloads go through
// the payload code page: the process's ANSI code page (CP936) unless the
// user chose another one for the device's text. The settings file and the
// log header keep the ANSI code page whatever the choice.
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace send {

// The code page of payloads for the whole process (any thread may convert).
void SetPayloadCodePage(platform::CodePage page);
platform::CodePage PayloadCodePage();

// The payload form of `text`, without a terminator: its size is the byte
// length. The text ends at its first U+0000, as a terminated string would.
// Characters the code page cannot hold become '?'; a failed conversion
// gives "".
std::string ToAnsi(std::u16string_view text);

// The wide text of payload bytes, which end at their first NUL byte. Bytes
// the code page cannot decode become U+FFFD; a failed conversion gives "".
std::u16string FromAnsi(std::string_view bytes);

// The same through the ANSI code page, whatever the payload's.
std::string ToSystemAnsi(std::u16string_view text);
std::u16string FromSystemAnsi(std::string_view bytes);

}  // namespace send
