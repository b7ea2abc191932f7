// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/stream_decoder.h"

#include <array>
#include <cstddef>

#include "platform/codepage.h"
#include "platform/utf8_rules.h"

namespace receive {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The ANSI display's rule for single bytes: NUL and CR show nothing.
void AppendSingle(unsigned char b, std::u16string& out) {
  if (b != 0 && b != '\r') out += static_cast<char16_t>(b);
}

void AppendCodePoint(char32_t code, std::u16string& out) {
  if (code >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(code);
  }
}

bool IsGbLead(unsigned char b) {
  return b >= 0x81 && b <= 0xFE;
}
bool IsGbDigit(unsigned char b) {
  return b >= 0x30 && b <= 0x39;
}
bool IsGbTrail(unsigned char b) {
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Every two-byte character, converted once for the process. The table is
// built whole by the first decoder that needs it, on whichever thread: a
// function-local static is initialised once while other threads wait, and
// is only read after.
class Gb18030Pairs {
 public:
  Gb18030Pairs() {
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
      for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
        if (!IsGbTrail(static_cast<unsigned char>(trail))) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        m_text[Index(lead, trail)] =
            platform::Decode(platform::CodePage::kGb18030, std::string_view(pair, 2));
      }
    }
  }

  const std::u16string& Decode(unsigned char lead, unsigned char trail) const {
    return m_text[Index(lead, trail)];
  }

 private:
  static constexpr unsigned kFirstLead = 0x81, kLastLead = 0xFE;
  static constexpr unsigned kFirstTrail = 0x40, kLastTrail = 0xFE;
  static constexpr std::size_t kTrails = kLastTrail - kFirstTrail + 1;

  static std::size_t Index(unsigned lead, unsigned trail) {
    return std::size_t{lead - kFirstLead} * kTrails + (trail - kFirstTrail);
  }

  std::array<std::u16string, (kLastLead - kFirstLead + 1) * kTrails> m_text;
};

const Gb18030Pairs& Pairs() {
  static const Gb18030Pairs pairs;
  return pairs;
}

}  // namespace

void StreamDecoder::Append(std::string_view bytes, std::u16string& out) {
  out.reserve(out.size() + bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (m_nHeld == 0 && b < 0x80) {
      AppendSingle(b, out);
    } else {
      Feed(b, out);
    }
  }
}

void StreamDecoder::Feed(unsigned char b, std::u16string& out) {
  if (m_encoding == TextEncoding::kUtf8) {
    AppendUtf8(b, out);
  } else {
    AppendGb18030(b, out);
  }
}

// The held lead byte cannot start a character with what followed it (`b`
// last): it shows as U+FFFD and the bytes after it are decoded again, since
// one of them may start a character (in GB18030 a four-byte character's
// second byte is an ASCII digit).
void StreamDecoder::RejectLead(unsigned char b, std::u16string& out) {
  std::string rest(m_held + 1, m_nHeld - 1);
  rest += static_cast<char>(b);
  RestartAfterLead(rest, out);
}

void StreamDecoder::RestartAfterLead(std::string_view rest, std::u16string& out) {
  const std::string bytes(rest);  // `rest` may be the held bytes themselves
  m_nHeld = 0;
  out += kReplacement;
  for (const char c : bytes) Feed(static_cast<unsigned char>(c), out);
}

void StreamDecoder::AppendUtf8(unsigned char b, std::u16string& out) {
  if (m_nHeld > 0) {
    const auto lead = static_cast<unsigned char>(m_held[0]);
    const bool fits =
        m_nHeld == 1 ? platform::utf8::IsSecondByte(lead, b) : platform::utf8::IsContinuation(b);
    if (fits) {
      m_held[m_nHeld++] = static_cast<char>(b);
      if (m_nHeld < m_nNeeded) return;
      char32_t code = platform::utf8::LeadBits(lead, m_nNeeded);
      for (size_t i = 1; i < m_nHeld; ++i) code = (code << 6) | (m_held[i] & 0x3F);
      m_nHeld = 0;
      AppendCodePoint(code, out);
      return;
    }
    RejectLead(b, out);
    return;
  }
  if (b < 0x80) {
    AppendSingle(b, out);
    return;
  }
  m_nNeeded = platform::utf8::SequenceLength(b);
  if (m_nNeeded == 0) {
    out += kReplacement;
    return;
  }
  m_held[0] = static_cast<char>(b);
  m_nHeld = 1;
}

// One byte (00-7F), two (81-FE, then 40-7E or 80-FE) or four (81-FE, 30-39,
// 81-FE, 30-39).
void StreamDecoder::AppendGb18030(unsigned char b, std::u16string& out) {
  if (m_nHeld > 0) {
    const bool fits = m_nHeld == 1   ? IsGbTrail(b) || IsGbDigit(b)
                      : m_nHeld == 2 ? IsGbLead(b)
                                     : IsGbDigit(b);
    if (fits) {
      m_held[m_nHeld++] = static_cast<char>(b);
      const auto lead = static_cast<unsigned char>(m_held[0]);
      std::u16string text;
      if (m_nHeld == 2 && IsGbTrail(b)) {
        text = Pairs().Decode(lead, b);
      } else if (m_nHeld == 4) {
        text = platform::Decode(platform::CodePage::kGb18030, std::string_view(m_held, 4));
      } else {
        return;  // a four-byte character so far
      }
      // A sequence of the right form that no code stands for (four bytes
      // between the BMP's and the supplementary planes' ranges, or past
      // U+10FFFF): its lead is wrong, and what follows the lead is decoded
      // again, as after any other wrong lead; its digits show.
      if (text.empty() || text.find(kReplacement) != std::u16string::npos) {
        RestartAfterLead(std::string_view(m_held + 1, m_nHeld - 1), out);
        return;
      }
      out += text;
      m_nHeld = 0;
      return;
    }
    RejectLead(b, out);
    return;
  }
  if (b < 0x80) {
    AppendSingle(b, out);
  } else if (IsGbLead(b)) {
    m_held[0] = static_cast<char>(b);
    m_nHeld = 1;
  } else {
    out += kReplacement;  // 0x80 and 0xFF
  }
}

}  // namespace receive
