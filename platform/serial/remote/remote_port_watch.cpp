#include "platform/serial/remote/remote_port_watch.h"

#include <system_error>

#include "platform/serial/protocol/remote_port_url.h"
#include "platform/serial/remote/remote_connect.h"

namespace platform {

RemotePortWatch::~RemotePortWatch() {
  Stop();
}

bool RemotePortWatch::Start(MessageTarget* target, unsigned msg, const std::string& url) {
  Stop();
  if (target == nullptr || !ParseRemotePortUrl(url)) return false;
  if (!m_stop.IsCreated() && !m_stop.Create()) return false;
  m_stop.Drain();
  m_url = url;
  m_pTarget = target;
  m_nMessage = msg;
  try {
    m_thread = std::thread(&RemotePortWatch::Run, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void RemotePortWatch::Stop() {
  if (m_thread.joinable()) {
    m_stop.Signal();
    m_thread.join();
  }
  if (!m_url.empty()) DropParkedRemoteConnection(m_url);
  m_url.clear();
  m_reached = false;
}

void RemotePortWatch::Run() {
  const RemotePortUrl url = *ParseRemotePortUrl(m_url);
  for (;;) {
    const RemoteConnection connection = ConnectRemote(url, kConnectTimeoutMs, m_stop.Fd());
    if (connection.fd >= 0) {
      ParkRemoteConnection(m_url, connection.fd);
      m_reached = true;
      MessageTarget* target = m_pTarget;
      const unsigned msg = m_nMessage;
      target->PostTask([target, msg] { target->HandleMessage(msg, 0, 0); });
      return;
    }
    if (m_stop.WaitFor(kRetryMs)) return;
  }
}

}  // namespace platform
