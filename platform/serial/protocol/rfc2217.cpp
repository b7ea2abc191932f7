#include "platform/serial/protocol/rfc2217.h"

#include <algorithm>

namespace platform::rfc2217 {

namespace {

// RFC 2217's parity codes, in the order of SerialParity.
constexpr std::uint8_t kParityCodes[] = {1, 2, 3, 4, 5};  // none, odd, even, mark, space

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
    for (int shift = 24; shift >= 0; shift -= 8) {
      payload.push_back(static_cast<std::uint8_t>(request.value >> shift));
    }
  } else {
    payload.push_back(static_cast<std::uint8_t>(request.value));
  }
  return payload;
}

std::optional<Request> ParseAnswer(const std::vector<std::uint8_t>& payload) {
  if (payload.size() < 2 || payload[0] <= kServerOffset) return std::nullopt;
  const auto command = static_cast<std::uint8_t>(payload[0] - kServerOffset);
  if (command != kSetBaudRate) return Request{command, payload[1]};
  if (payload.size() < 5) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 1; i <= 4; ++i) value = value << 8 | payload[i];
  return Request{command, value};
}

std::vector<Request> LineRequests(const SerialLineSettings& settings) {
  return {
      {kSetBaudRate, static_cast<std::uint32_t>(settings.baudRate)},
      {kSetDataSize, static_cast<std::uint32_t>(settings.dataBits)},
      {kSetParity, kParityCodes[static_cast<int>(settings.parity)]},
      {kSetStopSize, static_cast<std::uint32_t>(settings.stopBits == 2 ? 2 : 1)},
  };
}

LineNegotiation::LineNegotiation(const SerialLineSettings& settings)
    : m_requests(LineRequests(settings)), m_answers(m_requests.size()) {}

void LineNegotiation::Take(const Request& answer) {
  for (size_t i = 0; i < m_requests.size(); ++i) {
    if (m_requests[i].command == answer.command) m_answers[i] = answer.value;
  }
}

bool LineNegotiation::Done() const {
  return std::all_of(m_answers.begin(), m_answers.end(),
                     [](const std::optional<std::uint32_t>& a) { return a.has_value(); });
}

SerialSettingRefusal LineNegotiation::Refusal() const {
  for (size_t i = 0; i < m_requests.size(); ++i) {
    if (m_answers[i] && *m_answers[i] != m_requests[i].value) {
      return {SettingOf(m_requests[i].command), m_requests[i].value, *m_answers[i]};
    }
  }
  return {};
}

}  // namespace platform::rfc2217
