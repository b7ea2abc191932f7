// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Addresses of serial ports on other machines, where a device path stands:
// "rfc2217://HOST:PORT" (Telnet with COM-PORT-OPTION, the window's line
// settings go to the server) and "tcp://HOST:PORT" (raw TCP: bytes as they
// are, the server's own line settings). HOST is a name, an IPv4 address or
// an IPv6 address in brackets; PORT is 1 … 65535.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct RemotePortUrl {
  enum class Kind { kRfc2217, kRawTcp };
  Kind kind = Kind::kRawTcp;
  std::string host;  // without brackets
  std::string port;  // decimal digits

  bool operator==(const RemotePortUrl&) const = default;
};

// True when `path` starts with one of the two schemes (then it names no
// local device, whether or not the rest is well formed).
bool IsRemotePortUrl(std::string_view path);

// The parts of a well-formed address; nothing otherwise.
std::optional<RemotePortUrl> ParseRemotePortUrl(std::string_view text);

// Why `text`, an address of one of the two schemes, is not well formed
// ("no port", say); "" when it is.
std::string_view RemotePortUrlFault(std::string_view text);

}  // namespace platform
