// SPDX-License-Identifier: GPL-3.0-or-later
// Received text in UTF-8 or GB18030: the text is the same however the bytes
// are cut into batches, and bytes that are valid in the code page as a
// whole decode to what glibc's iconv makes of them (less NUL and CR, which
// the receive area does not show). UTF-8 of any kind decodes as the
// platform's one-shot decoder has it, wrong bytes included.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "receive/stream_decoder.h"
#include "tests/fuzz/fuzz_split.h"

namespace {

using receive::StreamDecoder;
using receive::TextEncoding;

// `text` as the receive area shows it: without NUL and CR.
std::u16string Shown(const std::u16string& text) {
  std::u16string shown;
  for (const char16_t unit : text) {
    if (unit != u'\0' && unit != u'\r') shown += unit;
  }
  return shown;
}

// iconv's UTF-16 for `bytes`; nothing when they are not valid as a whole.
std::optional<std::u16string> Iconv(const char* charset, std::string_view bytes) {
  static iconv_t utf8 = iconv_open("UTF-16LE", "UTF-8");
  static iconv_t gb18030 = iconv_open("UTF-16LE", "GB18030");
  iconv_t cd = std::string_view(charset) == "UTF-8" ? utf8 : gb18030;
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::u16string out(bytes.size() + 1, u'\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* to = reinterpret_cast<char*>(out.data());
  std::size_t toLeft = out.size() * sizeof(char16_t);
  if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
    return std::nullopt;
  }
  out.resize(out.size() - toLeft / sizeof(char16_t));
  return Shown(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool gb18030 = (data[0] & 1) != 0;
  ++data;
  --size;
  const std::vector<std::size_t> lengths = qvfuzz::TakeSplit(data, size);
  if (lengths.empty()) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const TextEncoding encoding = gb18030 ? TextEncoding::kGb18030 : TextEncoding::kUtf8;

  StreamDecoder once(encoding);
  std::u16string whole;
  once.Append(bytes, whole);

  StreamDecoder inBatches(encoding);
  std::u16string pieces;
  qvfuzz::ForEachPiece(lengths, bytes.size(), [&](std::size_t from, std::size_t length) {
    inBatches.Append(bytes.substr(from, length), pieces);
  });
  if (pieces != whole || inBatches.Held() != once.Held()) std::abort();
  if (whole.size() > bytes.size()) std::abort();  // never more units than bytes

  if (const auto converted = Iconv(gb18030 ? "GB18030" : "UTF-8", bytes)) {
    if (!once.Held().empty() || whole != *converted) std::abort();
  }
  if (!gb18030 && once.Held().empty() && whole != Shown(platform::DecodeUtf8(bytes))) {
    std::abort();
  }
  return 0;
}
