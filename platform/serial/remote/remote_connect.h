// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TCP connections to serial servers: a connect that gives up after a time
// limit, name lookup included.
#include "platform/serial/open_error.h"
#include "platform/serial/protocol/remote_port_url.h"

namespace platform {

struct RemoteConnection {
  int fd = -1;            // a connected, non-blocking socket; -1 on failure
  SerialOpenError error;  // kResolve or kConnect on failure
};

// A server that stops answering is given up after this long without an
// answer: keepalive probes while the connection is idle, and TCP_USER_TIMEOUT
// while sent data waits for its acknowledgement (keepalive sends no probes
// then, and the kernel's own retransmission limit is about 15 minutes).
constexpr int kRemoteSilenceLimitMs = 30000;

// Looks the host up and connects within `timeoutMs`, trying its addresses
// in turn. Gives up early (error kConnect, ECANCELED) when `cancelFd` (when
// >= 0) becomes readable. The socket has TCP_NODELAY and the silence limit
// above. A host name has at most one lookup running at a time: callers that
// ask while one runs wait for its answer, and a caller that gives up leaves
// it running on its own thread.
RemoteConnection ConnectRemote(const RemotePortUrl& url, int timeoutMs, int cancelFd = -1);

}  // namespace platform
