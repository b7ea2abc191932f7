#pragma once
// TCP connections to serial servers: a connect that gives up after a time
// limit (name lookup included), and the one connection the watch for a
// returning server keeps for the next opening of the same address.
#include <string>

#include "platform/serial/protocol/remote_port_url.h"
#include "platform/serial/serial_device.h"

namespace platform {

struct RemoteConnection {
  int fd = -1;            // a connected, non-blocking socket; -1 on failure
  SerialOpenError error;  // kResolve or kConnect on failure
};

// Looks the host up and connects within `timeoutMs`, trying its addresses
// in turn. Gives up early (error kConnect, ECANCELED) when `cancelFd` (when
// >= 0) becomes readable. The socket has TCP_NODELAY, and keepalive probes
// that find a server that vanished without closing within about half a
// minute.
RemoteConnection ConnectRemote(const RemotePortUrl& url, int timeoutMs, int cancelFd = -1);

// Keeps `fd`, connected to `url`, for the next opening of `url`; a
// connection kept before for it is closed.
void ParkRemoteConnection(const std::string& url, int fd);
// The connection kept for `url`, now the caller's; -1 when none is.
int TakeParkedRemoteConnection(const std::string& url);
// Closes the connection kept for `url`, if any.
void DropParkedRemoteConnection(const std::string& url);

}  // namespace platform
