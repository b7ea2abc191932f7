// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Telnet COM-PORT-OPTION (RFC 2217) rules of a client, without sockets:
// the requests that set a line, and the server's answers to them. A server
// answers a request with the same command plus 100 and the value it has
// now, which differs from the one asked when it cannot take it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/line_control.h"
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
  kNotifyModemState = 7,  // from the server: CTS, DSR, RI, DCD and their changes
  kSetModemStateMask = 11,
};

// SET-CONTROL values the client uses.
inline constexpr std::uint8_t kControlNoFlowControl = 1;  // outbound
inline constexpr std::uint8_t kControlXonXoff = 2;
inline constexpr std::uint8_t kControlHardwareFlow = 3;
inline constexpr std::uint8_t kControlBreakOn = 5;
inline constexpr std::uint8_t kControlBreakOff = 6;
inline constexpr std::uint8_t kControlDtrOn = 8;
inline constexpr std::uint8_t kControlDtrOff = 9;
inline constexpr std::uint8_t kControlRtsOn = 11;
inline constexpr std::uint8_t kControlRtsOff = 12;
inline constexpr std::uint8_t kControlInboundXonXoff = 15;
inline constexpr std::uint8_t kControlInboundHardwareFlow = 16;

// Every modem-state change is to be notified.
inline constexpr std::uint8_t kAllModemStates = 0xFF;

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

// The flow control requests: outbound only for none (as a server expects
// by default), outbound and inbound for RTS/CTS and XON/XOFF.
std::vector<Request> FlowControlRequests(SerialFlowControl flow);
// DTR and RTS, in one batch of requests.
std::vector<Request> ModemLineRequests(ModemLines lines);
// The lines a NOTIFY-MODEMSTATE value reports.
ModemStatus ModemStatusOf(std::uint8_t state);
// A SET-CONTROL value as the hint names it ("DTR on"); "value <n>" for
// values the client never asks for.
std::string ControlName(std::uint8_t value);

// The SET-CONTROL requests that wait for their answers. An answer goes with
// the oldest request of its kind (DTR, RTS, outbound or inbound flow; a
// break's answer is not compared); a server that never answers cannot make
// the list grow past kMaxPending.
class ControlRequests {
 public:
  static constexpr std::size_t kMaxPending = 64;

  void Asked(std::uint8_t value);
  // What was asked and answered ("DTR on, answered DTR off") when `answer`
  // differs from its request; nothing when it matches or answers nothing
  // that was asked.
  std::optional<std::string> Answered(std::uint8_t answer);

 private:
  std::vector<std::uint8_t> m_pending;  // oldest first
};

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
