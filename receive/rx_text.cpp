#include "receive/rx_text.h"

#include <string_view>

#include "platform/codepage.h"

namespace receive {

int g_bLeadBytePending = 0;
unsigned char g_dbcsPair[3] = {0, 0, 0};

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

void AppendPairedByte(unsigned char b, std::u16string& out) {
  if (!g_bLeadBytePending) {
    g_dbcsPair[0] = b;
    g_bLeadBytePending = 1;
    return;
  }
  g_dbcsPair[1] = b;
  g_dbcsPair[2] = 0;
  g_bLeadBytePending = 0;
  out += platform::DecodeAnsi(std::string_view(reinterpret_cast<const char*>(g_dbcsPair), 2));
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

}  // namespace receive
