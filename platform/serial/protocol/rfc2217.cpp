// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/protocol/rfc2217.h"

#include <algorithm>

namespace platform::rfc2217 {

namespace {

// RFC 2217's parity codes, in the order of SerialParity.
constexpr std::uint8_t kParityCodes[] = {1, 2, 3, 4, 5};  // none, odd, even, mark, space

// The kinds of SET-CONTROL value, each with its request value (0, 4, 7, 10,
// 13) and the values that set it; an answer carries a value of its kind.
int ControlKind(std::uint8_t value) {
  // The tests run in rising order, so each needs only an upper bound: 8 fails the first two and
  // lands in kind 2, together with 7 and 9.
  if (value <= 3) return 0;   // outbound flow control
  if (value <= 6) return 1;   // break
  if (value <= 9) return 2;   // DTR
  if (value <= 12) return 3;  // RTS
  if (value <= 16) return 4;  // inbound flow control
  // The sum is an int and starts at 22 for value 17, so it cannot collide with kinds 0 to 4 and
  // such a value pairs only with itself.
  return 5 + value;           // others stand alone
}

// Lets Refusal() name the setting behind a command; a command that sets no line parameter gives
// kNone.
SerialSetting SettingOf(std::uint8_t command) {
  switch (command) {
    case kSetBaudRate:
      return SerialSetting::kBaudRate;
    case kSetDataSize:
      return SerialSetting::kDataBits;
    case kSetParity:
      return SerialSetting::kParity;
    case kSetStopSize:
      return SerialSetting::kStopBits;
    default:
      return SerialSetting::kNone;
  }
}

}  // namespace

std::vector<std::uint8_t> RequestPayload(const Request& request) {
  std::vector<std::uint8_t> payload{request.command};
  if (request.command == kSetBaudRate) {
    // Most significant byte first: 115200 is 0x0001C200 and goes out as 00 01 C2 00. A byte of 255
    // stays single here, because AppendSubnegotiation doubles it.
    for (int shift = 24; shift >= 0; shift -= 8) {
      payload.push_back(static_cast<std::uint8_t>(request.value >> shift));
    }
  } else {
    // Only the low eight bits go out, so a value for these commands must fit in one byte.
    payload.push_back(static_cast<std::uint8_t>(request.value));
  }
  return payload;
}

std::optional<Request> ParseAnswer(const std::vector<std::uint8_t>& payload) {
  // The size is tested first, so payload[0] exists. A code of 100 or less is no answer, which also
  // keeps the subtraction below from wrapping.
  if (payload.size() < 2 || payload[0] <= kServerOffset) return std::nullopt;
  const auto command = static_cast<std::uint8_t>(payload[0] - kServerOffset);
  // One value byte is enough here and later bytes are ignored: {105, 8} becomes command 5 with
  // value 8.
  if (command != kSetBaudRate) return Request{command, payload[1]};
  // A baud rate needs the command and four value bytes; a shorter payload would be read past its
  // end below.
  if (payload.size() < 5) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 1; i <= 4; ++i) value = value << 8 | payload[i];
  return Request{command, value};
}

// LineNegotiation keeps its answers by position in this list, and Refusal() reports the first
// mismatch in it, so the order also decides which refusal is named. The parity serves as an index
// into kParityCodes and must stay within its five entries.
std::vector<Request> LineRequests(const SerialLineSettings& settings) {
  return {
      {kSetBaudRate, static_cast<std::uint32_t>(settings.baudRate)},
      {kSetDataSize, static_cast<std::uint32_t>(settings.dataBits)},
      {kSetParity, kParityCodes[static_cast<int>(settings.parity)]},
      {kSetStopSize, static_cast<std::uint32_t>(settings.stopBits == 2 ? 2 : 1)},
  };
}

std::vector<Request> FlowControlRequests(SerialFlowControl flow) {
  switch (flow) {
    case SerialFlowControl::kRtsCts:
      return {{kSetControl, kControlHardwareFlow}, {kSetControl, kControlInboundHardwareFlow}};
    case SerialFlowControl::kXonXoff:
      return {{kSetControl, kControlXonXoff}, {kSetControl, kControlInboundXonXoff}};
    case SerialFlowControl::kNone:
      break;
  }
  return {{kSetControl, kControlNoFlowControl}};
}

std::vector<Request> ModemLineRequests(ModemLines lines) {
  return {{kSetControl, lines.dtr ? kControlDtrOn : kControlDtrOff},
          {kSetControl, lines.rts ? kControlRtsOn : kControlRtsOff}};
}

// Reads the upper four bits, the present line states; the lower four, which flag changes, are
// ignored. 0x30 sets the first two fields and leaves the others false.
ModemStatus ModemStatusOf(std::uint8_t state) {
  return {(state & 0x10) != 0, (state & 0x20) != 0, (state & 0x80) != 0, (state & 0x40) != 0};
}

std::string ControlName(std::uint8_t value) {
  struct Named {
    std::uint8_t value;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {kControlNoFlowControl, "no flow control"},
      {kControlXonXoff, "XON/XOFF flow control"},
      {kControlHardwareFlow, "RTS/CTS flow control"},
      {kControlBreakOn, "break on"},
      {kControlBreakOff, "break off"},
      {kControlDtrOn, "DTR on"},
      {kControlDtrOff, "DTR off"},
      {kControlRtsOn, "RTS on"},
      {kControlRtsOff, "RTS off"},
      {14, "no inbound flow control"},
      {kControlInboundXonXoff, "inbound XON/XOFF flow control"},
      {kControlInboundHardwareFlow, "inbound RTS/CTS flow control"},
  };
  for (const Named& named : kNames) {
    if (named.value == value) return named.name;
  }
  return "value " + std::to_string(value);
}

// A break's answer says nothing reliable: ser2net answers "break off" with
// "break on" (seen with ser2net 4.3 on a pty), and a break ends by itself
// anyway. Its requests are not held to their answers.
bool Compared(std::uint8_t value) {
  return ControlKind(value) != 1;
}

void ControlRequests::Asked(std::uint8_t value) {
  // Break values 4 to 6 never enter the list, so Answered() can drop them without leaving a
  // request behind.
  if (!Compared(value)) return;
  // Room is made before adding: with 64 requests waiting the oldest goes and its answer is no
  // longer awaited.
  if (m_pending.size() == kMaxPending) m_pending.erase(m_pending.begin());
  m_pending.push_back(value);
}

std::optional<std::string> ControlRequests::Answered(std::uint8_t answer) {
  if (!Compared(answer)) return std::nullopt;
  // Searching from the front finds the oldest request of the kind. With 8, 11, 9 pending, answer
  // 12 pairs with 11, gives "RTS on, answered RTS off" and leaves 8 and 9.
  const auto asked = std::find_if(m_pending.begin(), m_pending.end(), [answer](std::uint8_t v) {
    return ControlKind(v) == ControlKind(answer);
  });
  if (asked == m_pending.end()) return std::nullopt;
  // Copied first, since erasing invalidates the iterator.
  const std::uint8_t value = *asked;
  // Removed whether or not the values agree, so the next answer of this kind meets the next
  // request.
  m_pending.erase(asked);
  if (value == answer) return std::nullopt;
  return ControlName(value) + ", answered " + ControlName(answer);
}

LineNegotiation::LineNegotiation(const SerialLineSettings& settings)
    : m_requests(LineRequests(settings)), m_answers(m_requests.size()) {}

void LineNegotiation::Take(const Request& answer) {
  for (size_t i = 0; i < m_requests.size(); ++i) {
    // A repeated answer replaces the earlier one, so the latest value counts.
    if (m_requests[i].command == answer.command) m_answers[i] = answer.value;
  }
}

bool LineNegotiation::Done() const {
  return std::all_of(m_answers.begin(), m_answers.end(),
                     [](const std::optional<std::uint32_t>& a) { return a.has_value(); });
}

SerialSettingRefusal LineNegotiation::Refusal() const {
  for (size_t i = 0; i < m_requests.size(); ++i) {
    // Requests still unanswered are skipped, so this can be asked before Done() is true. Asked for
    // 115200 and answered 9600, it returns the baud rate setting with both numbers.
    if (m_answers[i] && *m_answers[i] != m_requests[i].value) {
      return {SettingOf(m_requests[i].command), m_requests[i].value, *m_answers[i]};
    }
  }
  return {};
}

}  // namespace platform::rfc2217
