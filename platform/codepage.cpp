// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/codepage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>

#include "platform/utf8_rules.h"

namespace platform {
namespace {

// glibc names Windows code page 936 "GBK" ("CP936" is an alias of it). Its table
// already agrees with Windows on the single bytes: 0x80 is the euro sign both
// ways and 0xFF decodes to nothing.
constexpr const char* kAnsiCharset = "GBK";
constexpr const char* kGb18030Charset = "GB18030";
constexpr const char* kWideCharset =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

constexpr char kDefaultChar = '?';
constexpr char16_t kReplacementChar = u'\uFFFD';

// One converter per thread and direction: iconv descriptors carry state and
// must not be shared, and opening one per call is far too slow for the
// receive display, which decodes every byte pair on its own.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [in, in+inLeft) as possible into [out, out+outLeft),
  // advancing all four. Returns 0 on success or the errno of the stop.
  int Convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    const size_t result = iconv(cd_, &inPtr, &inLeft, &out, &outLeft);
    in = inPtr;
    return result == static_cast<size_t>(-1) ? errno : 0;
  }

 private:
  iconv_t cd_;
};

Converter& Encoder() {
  thread_local Converter converter(kAnsiCharset, kWideCharset);
  return converter;
}

Converter& Decoder() {
  thread_local Converter converter(kWideCharset, kAnsiCharset);
  return converter;
}

Converter& Gb18030Encoder() {
  thread_local Converter converter(kGb18030Charset, kWideCharset);
  return converter;
}

Converter& Gb18030Decoder() {
  thread_local Converter converter(kWideCharset, kGb18030Charset);
  return converter;
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Number of UTF-16 units of the character that starts at text[pos].
size_t CharUnits(std::u16string_view text, size_t pos) {
  if (IsHighSurrogate(text[pos]) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1])) {
    return 2;
  }
  return 1;
}

// How many bytes an undecodable sequence at bytes[pos] spans. A lead byte and
// a byte of the trail range form a pair even when the code page leaves the
// pair undefined; a lead byte before any other byte (a line feed, a space,
// 0xFF) stands alone, so that byte is still decoded.
size_t BadSequenceBytes(std::string_view bytes, size_t pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x81 || lead > 0xFE || pos + 1 >= bytes.size()) return 1;
  const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
  const bool isTrailByte = trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
  return isTrailByte ? 2 : 1;
}

std::string EncodeWith(Converter& encoder, std::u16string_view text) {
  if (!encoder.usable()) return {};

  // At most four bytes per UTF-16 unit: GB18030 gives four bytes for some
  // characters of one unit (CP936 at most two).
  std::string out(text.size() * 4, '\0');
  char* outPtr = out.data();
  size_t outLeft = out.size();
  size_t pos = 0;
  while (pos < text.size()) {
    const char* in = reinterpret_cast<const char*>(text.data() + pos);
    size_t inLeft = (text.size() - pos) * sizeof(char16_t);
    const int error = encoder.Convert(in, inLeft, outPtr, outLeft);
    pos = text.size() - inLeft / sizeof(char16_t);
    if (error == 0) break;
    if (error != EILSEQ && error != EINVAL) return {};
    // Not in the code page, or a lone surrogate: one default character each.
    *outPtr++ = kDefaultChar;
    --outLeft;
    pos += CharUnits(text, pos);
  }
  out.resize(out.size() - outLeft);
  return out;
}

std::u16string DecodeWith(Converter& decoder, std::string_view bytes) {
  // Plain ASCII, the common case of the receive display, needs no converter.
  bool ascii = true;
  for (const char byte : bytes) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
  if (ascii) return std::u16string(bytes.begin(), bytes.end());

  if (!decoder.usable()) return {};

  // Never more UTF-16 units than bytes.
  std::u16string out(bytes.size(), u'\0');
  char* outPtr = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size() * sizeof(char16_t);
  size_t pos = 0;
  while (pos < bytes.size()) {
    const char* in = bytes.data() + pos;
    size_t inLeft = bytes.size() - pos;
    const int error = decoder.Convert(in, inLeft, outPtr, outLeft);
    pos = bytes.size() - inLeft;
    if (error == 0) break;
    if (error != EILSEQ && error != EINVAL) return {};
    // Undecodable, or a lead byte cut off at the end: one replacement
    // character, then carry on with what follows.
    const size_t written = out.size() - outLeft / sizeof(char16_t);
    out[written] = kReplacementChar;
    outPtr += sizeof(char16_t);
    outLeft -= sizeof(char16_t);
    pos += BadSequenceBytes(bytes, pos);
  }
  out.resize(out.size() - outLeft / sizeof(char16_t));
  return out;
}

}  // namespace

std::string EncodeAnsi(std::u16string_view text) {
  return EncodeWith(Encoder(), text);
}

std::u16string DecodeAnsi(std::string_view bytes) {
  return DecodeWith(Decoder(), bytes);
}

std::string Encode(CodePage page, std::u16string_view text) {
  switch (page) {
    case CodePage::kUtf8:
      return EncodeUtf8(text);
    case CodePage::kGb18030:
      return EncodeWith(Gb18030Encoder(), text);
    default:
      return EncodeAnsi(text);
  }
}

std::u16string Decode(CodePage page, std::string_view bytes) {
  switch (page) {
    case CodePage::kUtf8:
      return DecodeUtf8(bytes);
    case CodePage::kGb18030:
      return DecodeWith(Gb18030Decoder(), bytes);
    default:
      return DecodeAnsi(bytes);
  }
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t pos = 0; pos < text.size();) {
    const size_t units = CharUnits(text, pos);
    char32_t code = text[pos];
    if (units == 2) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[pos + 1] - 0xDC00);
    } else if (IsHighSurrogate(text[pos]) || IsLowSurrogate(text[pos])) {
      code = kReplacementChar;
    }
    pos += units;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    const size_t length = utf8::SequenceLength(lead);
    char32_t code = length == 1 ? lead : utf8::LeadBits(lead, length);
    bool wellFormed = length > 0 && pos + length <= bytes.size();
    for (size_t i = 1; wellFormed && i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[pos + i]);
      wellFormed = i == 1 ? utf8::IsSecondByte(lead, next) : utf8::IsContinuation(next);
      code = (code << 6) | (next & 0x3F);
    }
    if (!wellFormed) {
      out += kReplacementChar;
      ++pos;
      continue;
    }
    pos += length;
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

}  // namespace platform
