// SPDX-License-Identifier: GPL-3.0-or-later
#include "send/ansi_text.h"

#include <atomic>

namespace send {

namespace {

// Shared by every payload conversion in the process. Relaxed access is enough because the value
// stands alone and publishes no other data.
std::atomic<platform::CodePage> g_payloadCodePage{platform::CodePage::kCp936};

}  // namespace

void SetPayloadCodePage(platform::CodePage page) {
  g_payloadCodePage.store(page, std::memory_order_relaxed);
}

platform::CodePage PayloadCodePage() {
  return g_payloadCodePage.load(std::memory_order_relaxed);
}

std::string ToAnsi(std::u16string_view text) {
  // Without a U+0000, find gives npos and substr keeps the whole text; u"AB\0C" is cut to "AB"
  // before encoding.
  return platform::Encode(PayloadCodePage(), text.substr(0, text.find(u'\0')));
}

std::u16string FromAnsi(std::string_view bytes) {
  return platform::Decode(PayloadCodePage(), bytes.substr(0, bytes.find('\0')));
}

std::string ToSystemAnsi(std::u16string_view text) {
  return platform::EncodeAnsi(text.substr(0, text.find(u'\0')));
}

std::u16string FromSystemAnsi(std::string_view bytes) {
  return platform::DecodeAnsi(bytes.substr(0, bytes.find('\0')));
}

}  // namespace send
