// SPDX-License-Identifier: GPL-3.0-or-later
// What a serial server answers and what a user types as a port's address:
// an answer payload of any length parses without reading past it, and an
// answer made from a request parses back to that request; an address that
// parses re-assembles from its parts into one that parses to the same parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/protocol/remote_port_url.h"
#include "platform/serial/protocol/rfc2217.h"

namespace {

namespace rfc2217 = platform::rfc2217;

void CheckAnswer(const std::vector<std::uint8_t>& payload) {
  const auto answer = rfc2217::ParseAnswer(payload);
  if (!answer) return;
  if (payload[0] != answer->command + rfc2217::kServerOffset) std::abort();
  if (answer->command != rfc2217::kSetBaudRate && answer->value > 0xFF) std::abort();

  // The same value asked for: the answer the server gives to it parses back.
  std::vector<std::uint8_t> echoed = rfc2217::RequestPayload(*answer);
  echoed[0] = static_cast<std::uint8_t>(echoed[0] + rfc2217::kServerOffset);
  if (rfc2217::ParseAnswer(echoed) != answer) std::abort();
}

std::string Assemble(const platform::RemotePortUrl& url) {
  std::string text = url.kind == platform::RemotePortUrl::Kind::kRfc2217 ? "rfc2217://" : "tcp://";
  const bool bracketed = url.host.find(':') != std::string::npos;
  text += bracketed ? "[" + url.host + "]" : url.host;
  return text + ":" + url.port;
}

void CheckUrl(std::string_view text) {
  const auto url = platform::ParseRemotePortUrl(text);
  if (!url) return;
  if (!platform::IsRemotePortUrl(text)) std::abort();
  if (url->host.empty() || url->port.empty()) std::abort();
  if (platform::ParseRemotePortUrl(Assemble(*url)) != url) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckAnswer(std::vector<std::uint8_t>(data, data + size));
  CheckUrl(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
