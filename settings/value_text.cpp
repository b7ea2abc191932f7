// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/value_text.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "send/ansi_text.h"

namespace settings {

namespace {

// Turns numbers, multi-line texts and ANSI texts into the forms the settings file holds, and back.
// FormatNumber pairs with ReadNumber and SplitLines with JoinLines, while QuoteForProfile protects
// a text from what reading strips. The functions share no state and report no errors: a text
// without digits simply reads as 0, and a text too long for its field is cut.
bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A CP936 lead byte: the first of a double-byte character.
bool IsLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

bool IsProfileBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

bool IsQuote(char16_t c) {
  return c == u'"' || c == u'\'';
}

}  // namespace

std::u16string FormatNumber(NumberFormat format, int value) {
  // Large enough for the longest int, "-2147483648", which takes 11 characters and a NUL.
  char text[16];
  const int length =
      std::snprintf(text, sizeof text, format == NumberFormat::kDecimal ? "%d" : "%1d", value);
  return std::u16string(text, text + std::max(length, 0));
}

int ReadNumber(std::u16string_view text) {
  const std::string ansi = send::ToSystemAnsi(text);
  size_t i = 0;
  while (i < ansi.size() && IsCSpace(ansi[i])) ++i;
  bool negative = false;
  // Takes one sign at most, so "+-5" stops at the second sign and gives 0.
  if (i < ansi.size() && (ansi[i] == '+' || ansi[i] == '-')) negative = ansi[i++] == '-';
  // Wider than int so that it can hold 2147483648, the magnitude of INT_MIN. "99999999999" stops
  // at that value and is then clamped to 2147483647.
  long long magnitude = 0;
  for (; i < ansi.size() && ansi[i] >= '0' && ansi[i] <= '9'; ++i) {
    // Past the range, more digits change nothing: keep the magnitude just beyond it.
    magnitude = std::min(magnitude * 10 + (ansi[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  const long long value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

StoredLines SplitLines(std::u16string_view text) {
  StoredLines stored;
  // Without a carriage return, find gives npos and substr takes the whole text.
  stored.firstLine = text.substr(0, text.find(u'\r'));
  // Only carriage returns count, so a lone line feed adds nothing: "a\r\nb\r\nc" is stored as "a"
  // and 2.
  stored.lineBreaks = static_cast<int>(std::count(text.begin(), text.end(), u'\r'));
  return stored;
}

std::u16string JoinLines(std::u16string_view firstLine, int lineBreaks, size_t maxLength) {
  std::u16string text(firstLine);
  if (lineBreaks <= 0) return text;
  // Each pair takes two units: with a maxLength of 10 and a first line of 5, two pairs fit. The
  // comparison keeps the unsigned subtraction from wrapping when the line is already too long.
  const size_t room = maxLength > text.size() ? (maxLength - text.size()) / 2 : 0;
  const size_t pairs = std::min(static_cast<size_t>(lineBreaks), room);
  text.reserve(text.size() + 2 * pairs);
  for (size_t i = 0; i < pairs; ++i) text += u"\r\n";
  return text;
}

std::u16string QuoteForProfile(std::u16string_view value) {
  // A value such as "x" with its own quotation marks gets a second pair, and reading strips only
  // the outer one. A single quotation mark alone is not a pair and stays as it is.
  const bool needsQuotes =
      !value.empty() &&
      (IsProfileBlank(value.front()) || IsProfileBlank(value.back()) ||
       (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
  return needsQuotes ? u'"' + std::u16string(value) + u'"' : std::u16string(value);
}

std::string_view CutAnsiToFit(std::string_view ansi, size_t maxBytes) {
  size_t end = 0;
  while (end < ansi.size()) {
    const size_t width = IsLeadByte(static_cast<unsigned char>(ansi[end])) ? 2 : 1;
    // With maxBytes 4, one single-byte and two double-byte characters end at 3, because the last
    // would reach 5. The second test drops a lead byte that has no byte after it.
    if (end + width > maxBytes || end + width > ansi.size()) break;
    end += width;
  }
  return ansi.substr(0, end);
}

}  // namespace settings
