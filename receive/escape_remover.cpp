// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/escape_remover.h"

namespace receive {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;

bool IsIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsFinal(unsigned char b) {
  return b >= 0x30 && b <= 0x7E;
}
// ESC ] (OSC), ESC P (DCS), ESC X (SOS), ESC ^ (PM), ESC _ (APC).
bool StartsString(unsigned char b) {
  return b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_';
}

}  // namespace

void EscapeRemover::Remove(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size());
  for (const char c : bytes) {
    if (m_state == State::kText && c != static_cast<char>(kEsc)) {
      out += c;
    } else {
      Step(static_cast<unsigned char>(c), out);
    }
  }
}

void EscapeRemover::Step(unsigned char b, std::string& out) {
  const char c = static_cast<char>(b);
  switch (m_state) {
    case State::kText:
      if (b == kEsc) {
        m_state = State::kEscape;
      } else {
        out += c;
      }
      break;
    case State::kEscape:
      if (b == '[') {
        m_state = State::kCsi;
      } else if (StartsString(b)) {
        m_state = State::kString;
      } else if (IsIntermediate(b) || b == kEsc) {
        // ESC ( B waits for its final byte; ESC ESC starts again.
      } else if (IsFinal(b)) {
        m_state = State::kText;
      } else {
        // No sequence: the ESC goes, the byte is shown.
        m_state = State::kText;
        out += c;
      }
      break;
    case State::kCsi:
      // Parameter and intermediate bytes (20-3F), up to a final byte
      // (40-7E). Anything else ends the sequence and is shown, except an
      // ESC, which starts a new one.
      if (b >= 0x40 && b <= 0x7E) {
        m_state = State::kText;
      } else if (b == kEsc) {
        m_state = State::kEscape;
      } else if (b < 0x20 || b > 0x7E) {
        m_state = State::kText;
        out += c;
      }
      break;
    case State::kString:
      // Up to BEL or ST (ESC \). A line feed ends a string whose end was
      // lost, so that a stray ESC ] cannot hide all that follows; it is
      // shown.
      if (b == kBel) {
        m_state = State::kText;
      } else if (b == kEsc) {
        m_state = State::kStringEscape;
      } else if (b == '\n') {
        m_state = State::kText;
        out += c;
      }
      break;
    case State::kStringEscape:
      // ESC \ ends the string; any other ESC ends it too and starts a
      // sequence of its own.
      m_state = State::kEscape;
      if (b == '\\') {
        m_state = State::kText;
      } else {
        Step(b, out);
      }
      break;
  }
}

}  // namespace receive
