// SPDX-License-Identifier: GPL-3.0-or-later
// Addresses of remote ports where a device path stands: which are taken,
// their parts, and which are refused.
#include "platform/serial/protocol/remote_port_url.h"

#include <gtest/gtest.h>

namespace {

using platform::RemotePortUrl;
using Kind = platform::RemotePortUrl::Kind;

struct UrlCase {
  const char* text;
  bool remote;  // names no local device
  // Empty for a refused address and for a local path alike; only `remote` tells the two apart.
  std::optional<RemotePortUrl> parts;
};

const UrlCase kUrls[] = {
    {"rfc2217://lab-pi:7001", true, RemotePortUrl{Kind::kRfc2217, "lab-pi", "7001"}},
    {"tcp://10.0.0.5:4001", true, RemotePortUrl{Kind::kRawTcp, "10.0.0.5", "4001"}},
    {"tcp://[::1]:2000", true, RemotePortUrl{Kind::kRawTcp, "::1", "2000"}},
    {"rfc2217://serial.lab.example_1:65535/", true,
     RemotePortUrl{Kind::kRfc2217, "serial.lab.example_1", "65535"}},
    {"rfc2217://lab-pi", true, std::nullopt},
    {"rfc2217://lab-pi:", true, std::nullopt},
    {"rfc2217://:7001", true, std::nullopt},
    {"tcp://host:0", true, std::nullopt},
    {"tcp://host:65536", true, std::nullopt},
    {"tcp://host:70a", true, std::nullopt},
    {"tcp://ho st:7001", true, std::nullopt},
    {"tcp://[::1]2000", true, std::nullopt},
    {"tcp://[]:2000", true, std::nullopt},
    {"/dev/ttyUSB0", false, std::nullopt},
    {"RFC2217://lab-pi:7001", false, std::nullopt},
    {"telnet://lab-pi:23", false, std::nullopt},
};

TEST(RemotePortUrlTest, AddressesAreTakenApartOrRefused) {
  for (const UrlCase& c : kUrls) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::IsRemotePortUrl(c.text), c.remote);
    EXPECT_EQ(platform::ParseRemotePortUrl(c.text), c.parts);
  }
}

}  // namespace
