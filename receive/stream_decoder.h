// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Received bytes as text in a code page the user chose beyond the ANSI one
// (UTF-8, GB18030), decoded as they stream in: a character whose bytes come
// in different batches waits for the rest, across clearing, hex display and
// a reopen, as the ANSI display's held byte does. A byte that cannot belong
// to a character shows as one U+FFFD and decoding starts again at the byte
// after it. NUL and CR show nothing, as in the ANSI display.
#include <string>
#include <string_view>

namespace receive {

enum class TextEncoding { kUtf8, kGb18030 };

class StreamDecoder {
 public:
  explicit StreamDecoder(TextEncoding encoding) : m_encoding(encoding) {}

  // Appends the text of `bytes` to `out`; an incomplete last character is held.
  void Append(std::string_view bytes, std::u16string& out);
  // Bytes held for a character that is not complete yet.
  std::string_view Held() const { return {m_held, m_nHeld}; }

 private:
  void AppendUtf8(unsigned char b, std::u16string& out);
  void AppendGb18030(unsigned char b, std::u16string& out);
  void Feed(unsigned char b, std::u16string& out);
  void RejectLead(unsigned char b, std::u16string& out);
  // U+FFFD for the held lead byte, then `rest` (the bytes after it) decoded
  // afresh.
  void RestartAfterLead(std::string_view rest, std::u16string& out);

  TextEncoding m_encoding;
  char m_held[4] = {};
  size_t m_nHeld = 0;
  size_t m_nNeeded = 0;  // UTF-8: bytes of the held character in all
};

}  // namespace receive
