// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/dropping_listener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;

struct Held {
  int fd;
  Clock::time_point until;
};

}  // namespace

DroppingListener::DroppingListener(int port, std::chrono::milliseconds holdFor)
    : m_holdFor(holdFor) {
  m_stop.Create();
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      listen(m_listen, 16) == 0 &&
      getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    m_port = ntohs(address.sin_port);
  }
  m_thread = std::thread(&DroppingListener::Run, this);
}

DroppingListener::~DroppingListener() {
  m_stop.Signal();
  m_thread.join();
  close(m_listen);
}

int DroppingListener::Accepted() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_accepted;
}

void DroppingListener::Run() {
  std::deque<Held> held;  // in the order they are to be closed
  for (;;) {
    int timeout = -1;
    if (!held.empty()) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(held.front().until - Clock::now());
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop.Fd(), POLLIN, 0}};
    poll(fds, 2, timeout);
    if (fds[1].revents & POLLIN) break;
    while (!held.empty() && held.front().until <= Clock::now()) {
      close(held.front().fd);
      held.pop_front();
    }
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_accepted;
    }
    if (m_holdFor.count() == 0) {
      close(client);
    } else {
      held.push_back({client, Clock::now() + m_holdFor});
    }
  }
  for (const Held& h : held) close(h.fd);
}

}  // namespace qvtest
