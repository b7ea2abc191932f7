#pragma once
// The process's ANSI code page: CP936 (GBK), as Windows code page 936 maps it.
// Also UTF-8, for text files that announce it with a byte-order mark.
#include <string>
#include <string_view>

namespace platform {

// UTF-16 to CP936. A character CP936 cannot hold becomes '?'. Never fails on
// content; an unusable converter gives "".
std::string EncodeAnsi(std::u16string_view text);

// CP936 to UTF-16. A byte sequence CP936 cannot decode becomes one U+FFFD and
// decoding goes on with the bytes that follow.
std::u16string DecodeAnsi(std::string_view bytes);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view text);

// UTF-8 to UTF-16; each byte that does not belong to a well-formed sequence
// becomes one U+FFFD.
std::u16string DecodeUtf8(std::string_view bytes);

}  // namespace platform
