// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Takes terminal control sequences out of received bytes before they are
// shown as text: CSI (ESC [ ... final byte, colours and cursor moves), the
// string sequences OSC, DCS, SOS, PM and APC (ESC ] ... up to BEL or ESC \),
// and the escapes of one character after ESC and any intermediate bytes
// (ESC 7, ESC ( B). A sequence split across batches is removed whole.
#include <string>
#include <string_view>

namespace receive {

class EscapeRemover {
 public:
  // Appends the bytes of `bytes` that are no part of a sequence to `out`.
  void Remove(std::string_view bytes, std::string& out);
  // Whether a sequence has begun and not ended yet.
  bool InSequence() const { return m_state != State::kText; }

 private:
  enum class State { kText, kEscape, kCsi, kString, kStringEscape };
  void Step(unsigned char b, std::string& out);
  State m_state = State::kText;
};

}  // namespace receive
