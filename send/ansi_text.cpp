#include "send/ansi_text.h"

#include "platform/codepage.h"

namespace send {

std::string ToAnsi(std::u16string_view text) {
  return platform::EncodeAnsi(text.substr(0, text.find(u'\0')));
}

std::u16string FromAnsi(std::string_view bytes) {
  return platform::DecodeAnsi(bytes.substr(0, bytes.find('\0')));
}

}  // namespace send
