#pragma once
// The Telnet COM-PORT-OPTION (RFC 2217) rules of a client, without sockets:
// the requests that set a line, and the server's answers to them. A server
// answers a request with the same command plus 100 and the value it has
// now, which differs from the one asked when it cannot take it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/line_settings.h"

namespace platform::rfc2217 {

inline constexpr std::uint8_t kOption = 44;  // COM-PORT-OPTION
inline constexpr std::uint8_t kServerOffset = 100;

enum Command : std::uint8_t {
  kSetBaudRate = 1,
  kSetDataSize = 2,
  kSetParity = 3,
  kSetStopSize = 4,
  kSetControl = 5,
};

// SET-CONTROL values the client uses.
inline constexpr std::uint8_t kControlNoFlowControl = 1;
inline constexpr std::uint8_t kControlDtrOff = 9;
inline constexpr std::uint8_t kControlRtsOff = 12;

struct Request {
  std::uint8_t command;
  std::uint32_t value;
  bool operator==(const Request&) const = default;
};

// The payload of a request: the command, then the value in network order,
// four bytes for the baud rate and one for everything else.
std::vector<std::uint8_t> RequestPayload(const Request& request);

// A server's answer, from a COM-PORT-OPTION subnegotiation's payload;
// nothing when the payload is no answer (a client command, too short).
std::optional<Request> ParseAnswer(const std::vector<std::uint8_t>& payload);

// The requests for a line, in the order they are sent: baud rate, data
// size, parity, stop size. 1.5 stop bits are never asked for.
std::vector<Request> LineRequests(const SerialLineSettings& settings);

// The line requests on their way and the answers that came.
class LineNegotiation {
 public:
  explicit LineNegotiation(const SerialLineSettings& settings);

  const std::vector<Request>& Requests() const { return m_requests; }
  // Takes one answer; answers to other commands are ignored.
  void Take(const Request& answer);
  // Every request has its answer.
  bool Done() const;
  // The first request whose answer differs from what was asked (in request
  // order); setting kNone while every answer so far matches.
  SerialSettingRefusal Refusal() const;

 private:
  std::vector<Request> m_requests;
  std::vector<std::optional<std::uint32_t>> m_answers;
};

}  // namespace platform::rfc2217
