#pragma once
// The process's ANSI code page: CP936 (GBK), as Windows code page 936 maps it.
#include <string>
#include <string_view>

namespace platform {

// UTF-16 to CP936. A character CP936 cannot hold becomes '?'. Never fails on
// content; an unusable converter gives "".
std::string EncodeAnsi(std::u16string_view text);

// CP936 to UTF-16. A byte sequence CP936 cannot decode becomes one U+FFFD and
// decoding goes on with the bytes that follow.
std::u16string DecodeAnsi(std::string_view bytes);

}  // namespace platform
