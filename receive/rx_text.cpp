// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/rx_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/codepage.h"

namespace receive {

int g_bLeadBytePending = 0;
unsigned char g_dbcsPair[3] = {0, 0, 0};

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// The pairs decoded so far: the code page stays the same for the whole run,
// so each pair is converted once. Both bytes are above 0x80.
class DecodedPairs {
 public:
  void AppendDecoded(const unsigned char* pair, std::u16string& out) {
    Entry& e = m_entries[(pair[0] - 0x81) * 127 + (pair[1] - 0x81)];
    if (e.length == kUnknown) {
      const std::u16string text =
          platform::DecodeAnsi(std::string_view(reinterpret_cast<const char*>(pair), 2));
      if (text.size() > 2) {  // never for a code page's pair; kept out of the table
        out += text;
        return;
      }
      e.length = static_cast<unsigned char>(text.size());
      std::copy(text.begin(), text.end(), e.units);
    }
    out.append(e.units, e.length);
  }

 private:
  static constexpr unsigned char kUnknown = 0xFF;
  struct Entry {
    char16_t units[2] = {0, 0};
    unsigned char length = kUnknown;
  };
  std::array<Entry, std::size_t{127} * 127> m_entries{};
};

void AppendPairedByte(unsigned char b, std::u16string& out) {
  if (!g_bLeadBytePending) {
    g_dbcsPair[0] = b;
    g_bLeadBytePending = 1;
    return;
  }
  g_dbcsPair[1] = b;
  g_dbcsPair[2] = 0;
  g_bLeadBytePending = 0;
  static DecodedPairs decoded;
  decoded.AppendDecoded(g_dbcsPair, out);
}

}  // namespace

void AppendDisplayByte(unsigned char b, bool hexDisplay, std::u16string& out) {
  if (hexDisplay) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
    out += u' ';
  } else if (b > 0x80) {
    AppendPairedByte(b, out);
  } else if (b != 0 && b != '\r') {
    // A single byte is shown as the character with its code ("%c").
    out += static_cast<char16_t>(b);
  }
}

void AppendDisplayBytes(std::string_view bytes, bool hexDisplay, std::u16string& out) {
  out.reserve(out.size() + bytes.size() * (hexDisplay ? 3 : 1));
  for (char c : bytes) AppendDisplayByte(static_cast<unsigned char>(c), hexDisplay, out);
}

}  // namespace receive
