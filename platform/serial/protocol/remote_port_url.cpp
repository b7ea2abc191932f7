// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/protocol/remote_port_url.h"

namespace platform {

namespace {

struct Scheme {
  std::string_view prefix;
  RemotePortUrl::Kind kind;
};

constexpr Scheme kSchemes[] = {
    {"rfc2217://", RemotePortUrl::Kind::kRfc2217},
    {"tcp://", RemotePortUrl::Kind::kRawTcp},
};

const Scheme* SchemeOf(std::string_view text) {
  for (const Scheme& scheme : kSchemes) {
    if (text.starts_with(scheme.prefix)) return &scheme;
  }
  return nullptr;
}

bool ValidPort(std::string_view port) {
  // Five digits hold the value to 99999 at most, so the sum cannot overflow before the range test.
  // Leading zeros pass: "00080" counts as 80.
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool ValidHostName(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool IsRemotePortUrl(std::string_view path) {
  return SchemeOf(path) != nullptr;
}

namespace {

// These views point at string literals, so a fault handed out by Parse stays valid after the call.
constexpr std::string_view kNoScheme = "not rfc2217:// or tcp://";
constexpr std::string_view kBadHost =
    "the host is no name, IPv4 address or IPv6 address in brackets";
constexpr std::string_view kNoPort = "no port after the host (HOST:PORT)";
constexpr std::string_view kBadPort = "the port is not a number from 1 to 65535";

// The parts, or why there are none (`fault`).
std::optional<RemotePortUrl> Parse(std::string_view text, std::string_view& fault) {
  const Scheme* scheme = SchemeOf(text);
  if (scheme == nullptr) {
    fault = kNoScheme;
    return std::nullopt;
  }
  std::string_view rest = text.substr(scheme->prefix.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view host;
  std::string_view port;
  if (rest.starts_with('[')) {
    const size_t close = rest.find(']');
    host = rest.substr(1, close == std::string_view::npos ? close : close - 1);
    if (close == std::string_view::npos || host.empty() ||
        host.find_first_not_of("0123456789abcdefABCDEF:.") != host.npos) {
      fault = kBadHost;
      return std::nullopt;
    }
    if (close + 1 >= rest.size() || rest[close + 1] != ':') {
      fault = kNoPort;
      return std::nullopt;
    }
    // With ':' as the last character, `close + 2` equals the size and substr gives an empty view,
    // which the check below reports as kNoPort.
    port = rest.substr(close + 2);
  } else {
    // The last colon splits host from port, so an unbracketed "::1:7001" leaves "::1" as host,
    // which ValidHostName refuses for its colons.
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
      // Without a colon, "pi" lacks only its port, but an empty or malformed host is reported as
      // the host's fault.
      fault = ValidHostName(rest) ? kNoPort : kBadHost;
      return std::nullopt;
    }
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (!ValidHostName(host)) {
      fault = kBadHost;
      return std::nullopt;
    }
  }
  if (port.empty()) {
    fault = kNoPort;
    return std::nullopt;
  }
  if (!ValidPort(port)) {
    fault = kBadPort;
    return std::nullopt;
  }
  // An empty fault means success; EntryFault passes it on to mark a map entry as usable.
  fault = {};
  return RemotePortUrl{scheme->kind, std::string(host), std::string(port)};
}

}  // namespace

std::optional<RemotePortUrl> ParseRemotePortUrl(std::string_view text) {
  std::string_view fault;
  return Parse(text, fault);
}

std::string_view RemotePortUrlFault(std::string_view text) {
  std::string_view fault;
  Parse(text, fault);
  return fault;
}

}  // namespace platform
