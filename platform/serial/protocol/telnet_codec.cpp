// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/protocol/telnet_codec.h"

#include <utility>

namespace platform::telnet {

// Works in place: each byte read yields at most one byte written, so `data` never overtakes `i`.
// 65 255 255 66 becomes 65 255 66 and returns 3; what lies beyond that count is leftover.
int Decoder::Decode(std::uint8_t* bytes, int size) {
  int data = 0;
  for (int i = 0; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    switch (m_state) {
      case State::kData:
        if (b == kIac) {
          m_state = State::kIac;
        } else {
          bytes[data++] = b;
        }
        break;
      case State::kIac:
        if (b == kIac) {
          bytes[data++] = b;
          // The four verbs are consecutive, 251 to 254, so one range test covers them.
          m_state = State::kData;
        } else if (b >= kWill && b <= kDont) {
          m_verb = b;
          m_state = State::kVerb;
        } else if (b == kSb) {
          m_state = State::kSbOption;
        } else {
          m_state = State::kData;  // NOP, GA, DM, a stray SE and the like carry nothing here
        }
        break;
      case State::kVerb:
        m_events.push_back({Event::Kind::kOption, m_verb, b, {}});
        m_state = State::kData;
        break;
      case State::kSbOption:
        m_sub = {Event::Kind::kSubnegotiation, 0, b, {}};
        m_state = State::kSbData;
        break;
      case State::kSbData:
        if (b == kIac) {
          m_state = State::kSbIac;
        } else if (m_sub.payload.size() < kMaxPayload) {
          // Bytes past the limit are dropped but the state stays, so the rest of a long payload is
          // not mistaken for data.
          m_sub.payload.push_back(b);
        }
        break;
      case State::kSbIac:
        if (b == kIac) {
          if (m_sub.payload.size() < kMaxPayload) m_sub.payload.push_back(b);
          m_state = State::kSbData;
        } else if (b == kSe) {
          EndSubnegotiation();
          m_state = State::kData;
        } else {
          // A command inside a subnegotiation ends it; the command counts.
          EndSubnegotiation();
          m_state = State::kIac;
          // Steps back so the loop reads this byte again as the one after an IAC: in IAC SB 44 1
          // IAC WILL 3, the subnegotiation is delivered first, then WILL 3.
          --i;
        }
        break;
    }
  }
  return data;
}

void Decoder::EndSubnegotiation() {
  m_events.push_back(std::move(m_sub));
  // A moved-from event has unspecified contents, so it is reset.
  m_sub = {};
}

std::vector<Event> Decoder::TakeEvents() {
  // Leaves the list empty, so each event is handed out once.
  return std::exchange(m_events, {});
}

void AppendEscaped(std::vector<std::uint8_t>& out, const std::uint8_t* data, int size) {
  for (int i = 0; i < size; ++i) {
    out.push_back(data[i]);
    if (data[i] == kIac) out.push_back(kIac);
  }
}

void AppendOptionCommand(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option) {
  out.insert(out.end(), {kIac, verb, option});
}

void AppendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option,
                          const std::vector<std::uint8_t>& payload) {
  // Only the payload is escaped, the framing bytes must stay single: option 44 with payload 1 255
  // gives 255 250 44 1 255 255 255 240.
  out.insert(out.end(), {kIac, kSb, option});
  AppendEscaped(out, payload.data(), static_cast<int>(payload.size()));
  out.insert(out.end(), {kIac, kSe});
}

OptionTable::OptionTable(const std::vector<std::uint8_t>& ours,
                         const std::vector<std::uint8_t>& theirs) {
  for (std::uint8_t option : ours) m_ours[option].supported = true;
  for (std::uint8_t option : theirs) m_theirs[option].supported = true;
}

void OptionTable::RequestOurs(std::uint8_t option, std::vector<std::uint8_t>& out) {
  Side& side = m_ours[option];
  // Asking again while the option is on or a request is open sends nothing, so one request waits
  // for one answer.
  if (side.on || side.asked) return;
  side.asked = true;
  AppendOptionCommand(out, kWill, option);
}

void OptionTable::RequestTheirs(std::uint8_t option, std::vector<std::uint8_t>& out) {
  Side& side = m_theirs[option];
  if (side.on || side.asked) return;
  side.asked = true;
  AppendOptionCommand(out, kDo, option);
}

void OptionTable::Receive(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out) {
  switch (verb) {
    case kDo:
    case kDont:
      // DO and DONT concern what this end performs, WILL and WONT what the peer performs; the side
      // and the answering verbs follow from that.
      Change(m_ours[option], verb == kDo, kWill, kWont, option, out);
      break;
    case kWill:
    case kWont:
      Change(m_theirs[option], verb == kWill, kDo, kDont, option, out);
      break;
    default:
      break;
  }
}

void OptionTable::Change(Side& side, bool enable, std::uint8_t accept, std::uint8_t refuse,
                         std::uint8_t option, std::vector<std::uint8_t>& out) {
  // Any verb for this option settles an open request, so the mark is cleared before the branches
  // below, which need its old value.
  const bool wasAsked = std::exchange(side.asked, false);
  if (enable && !side.supported) {
    AppendOptionCommand(out, refuse, option);  // a refusal; the peer does not answer it
    return;
  }
  // Must come before the next test: a refused request usually finds the option still off and
  // returns there.
  if (!enable && wasAsked) side.refused = true;
  if (enable == side.on) return;  // already so: answering would start a loop
  side.on = enable;
  // After our WILL, the peer's DO switches the option on silently; an unasked DO for a supported
  // option is answered with WILL.
  if (!wasAsked) AppendOptionCommand(out, enable ? accept : refuse, option);
}

}  // namespace platform::telnet
