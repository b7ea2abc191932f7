// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's ANSI code page: CP936 (GBK), as Windows code page 936 maps it.
// Also UTF-8, for text files that announce it with a byte-order mark, and
// UTF-8 and GB18030 for the text of a device that speaks them.
#include <string>
#include <string_view>

namespace platform {

// UTF-16 to CP936. A character CP936 cannot hold becomes '?'. Never fails on
// content; an unusable converter gives "".
std::string EncodeAnsi(std::u16string_view text);

// CP936 to UTF-16. A byte sequence CP936 cannot decode becomes one U+FFFD and
// decoding goes on with the bytes that follow.
std::u16string DecodeAnsi(std::string_view bytes);

// The code pages text may be exchanged with a device in: the ANSI one, or
// one the user chose instead.
enum class CodePage { kCp936, kUtf8, kGb18030 };

// The code pages a user may choose, in the order they are offered: the name
// they are shown by and the Windows number a settings file keeps them as.
struct CodePageChoice {
  CodePage page;
  std::u16string_view name;
  int number;
};
inline constexpr CodePageChoice kCodePageChoices[] = {
    {CodePage::kCp936, u"GBK", 936},
    {CodePage::kUtf8, u"UTF-8", 65001},
    {CodePage::kGb18030, u"GB18030", 54936},
};

// UTF-16 to `page`, as EncodeAnsi does (GB18030 holds every character; a
// lone surrogate becomes '?'; UTF-8 as EncodeUtf8).
std::string Encode(CodePage page, std::u16string_view text);

// `page` to UTF-16, as DecodeAnsi does (UTF-8 as DecodeUtf8).
std::u16string Decode(CodePage page, std::string_view bytes);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view text);

// UTF-8 to UTF-16; each byte that does not belong to a well-formed sequence
// becomes one U+FFFD.
std::u16string DecodeUtf8(std::string_view bytes);

}  // namespace platform
