// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/line_parser.h"

#include <charconv>
#include <cmath>

namespace plot {

namespace {

bool IsSeparator(char16_t c) {
  return c == u' ' || c == u'\t' || c == u',';
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// A decimal number as devices print it: sign, digits with an optional point,
// an optional exponent. Nothing else (no hex, no "nan" or "inf" words).
bool IsDecimal(std::u16string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

// "nan", "inf", "-Infinity" as printf and Arduino's print write them: values
// refused, not words, so the values after them keep their places.
bool IsNotFinite(std::u16string_view text) {
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) text.remove_prefix(1);
  std::u16string lower;
  for (char16_t c : text) lower += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  return lower == u"nan" || lower == u"inf" || lower == u"infinity" || lower == u"ovf";
}

enum class Token { kNumber, kRefused, kWord };

// Whether `text` is a number, a number refused (too large) or a word; the
// number in `value`.
Token Classify(std::u16string_view text, double& value) {
  if (!IsDecimal(text)) return IsNotFinite(text) ? Token::kRefused : Token::kWord;
  char ascii[64] = {};
  if (text.size() >= sizeof ascii) return Token::kRefused;
  size_t n = 0;
  for (char16_t c : text) ascii[n++] = static_cast<char>(c);
  // from_chars takes no leading '+'.
  const char* from = ascii[0] == '+' ? ascii + 1 : ascii;
  const auto [end, error] = std::from_chars(from, ascii + n, value);
  if (error != std::errc() || end != ascii + n) return Token::kRefused;
  return std::isfinite(value) && std::fabs(value) <= kLargestValue ? Token::kNumber
                                                                   : Token::kRefused;
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

std::vector<std::u16string_view> Tokens(std::u16string_view line) {
  std::vector<std::u16string_view> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

}  // namespace

ParsedLine ParseLine(std::u16string_view line) {
  ParsedLine parsed;
  const std::vector<std::u16string_view> tokens = Tokens(line);
  std::vector<std::u16string_view> words;
  bool onlyWords = !tokens.empty();
  int position = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::u16string_view token = tokens[i];
    double value = 0;
    const size_t colon = token.find(u':');
    if (colon == std::u16string_view::npos) {
      const Token kind = Classify(token, value);
      if (kind == Token::kWord) {
        words.push_back(token);
        continue;
      }
      onlyWords = false;
      // A refused number still holds its place among the positional values.
      if (kind == Token::kNumber) parsed.values.push_back({u"", position, value});
      ++position;
      continue;
    }
    onlyWords = false;
    const std::u16string_view label = Trim(token.substr(0, colon));
    std::u16string_view text = token.substr(colon + 1);
    // "label: 12" prints the value as the next token.
    if (text.empty() && i + 1 < tokens.size() &&
        tokens[i + 1].find(u':') == std::u16string_view::npos &&
        Classify(tokens[i + 1], value) != Token::kWord) {
      text = tokens[++i];
    }
    if (label.empty()) continue;
    if (Classify(text, value) == Token::kNumber) {
      parsed.values.push_back({std::u16string(label), 0, value});
    }
  }
  if (onlyWords) {
    for (std::u16string_view word : words) {
      if (parsed.names.size() == kMaxSeries) break;
      parsed.names.emplace_back(word);
    }
  }
  return parsed;
}

void LineJoiner::Feed(std::string_view bytes, platform::CodePage page,
                      const std::function<void(std::u16string_view)>& onLine) {
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (!m_bDropping) {
      for (char c : piece) {
        if (c != '\r' && c != '\0') m_partial += c;
      }
      if (m_partial.size() > kLongestLine) {
        m_partial.clear();
        m_bDropping = true;
      }
    }
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
    if (m_bDropping) {
      m_bDropping = false;
      continue;
    }
    // Plain ASCII needs no converter, and is what most devices print.
    bool ascii = true;
    for (char c : m_partial) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
      m_text.assign(m_partial.begin(), m_partial.end());
    } else {
      m_text = platform::Decode(page, m_partial);
    }
    m_partial.clear();
    onLine(m_text);
  }
}

}  // namespace plot
