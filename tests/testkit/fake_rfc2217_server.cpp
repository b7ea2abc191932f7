// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/fake_rfc2217_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace qvtest {

namespace {

constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WILL = 251, SB = 250, SE = 240;
constexpr std::uint8_t kComPort = 44;

bool SendAll(int fd, const std::uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FakeRfc2217Server::FakeRfc2217Server(FakeServerBehaviour behaviour, int port)
    : m_behaviour(behaviour) {
  m_stop.Create();
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      listen(m_listen, 4) == 0 &&
      getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    m_port = ntohs(address.sin_port);
  }
  m_thread = std::thread(&FakeRfc2217Server::Run, this);
}

FakeRfc2217Server::~FakeRfc2217Server() {
  m_stop.Signal();
  m_thread.join();
  Hangup();
  close(m_listen);
}

std::vector<std::vector<std::uint8_t>> FakeRfc2217Server::Requests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

std::vector<std::uint8_t> FakeRfc2217Server::Data() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_data;
}

bool FakeRfc2217Server::Connected() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_client >= 0;
}

int FakeRfc2217Server::Accepted() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_accepted;
}

bool FakeRfc2217Server::SendRaw(const std::vector<std::uint8_t>& bytes, size_t piece) {
  int client;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    client = m_client;
  }
  if (client < 0) return false;
  if (piece == 0) piece = bytes.size();
  for (size_t at = 0; at < bytes.size(); at += piece) {
    if (!SendAll(client, bytes.data() + at, std::min(piece, bytes.size() - at))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void FakeRfc2217Server::Hangup() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_client >= 0) close(m_client);
  m_client = -1;
}

std::vector<std::uint8_t> FakeRfc2217Server::Consume() {
  std::vector<std::uint8_t> answers;
  size_t i = 0;
  while (i < m_input.size()) {
    if (m_input[i] != IAC) {
      m_data.push_back(m_input[i++]);
      continue;
    }
    if (i + 1 >= m_input.size()) break;  // wait for the rest
    const std::uint8_t verb = m_input[i + 1];
    if (verb == IAC) {
      m_data.push_back(IAC);
      i += 2;
    } else if (verb >= WILL && verb <= DONT) {
      if (i + 2 >= m_input.size()) break;
      if (verb == WILL && m_input[i + 2] == kComPort) {
        answers.insert(answers.end(), {IAC, m_behaviour.acceptComPort ? DO : DONT, kComPort});
      }
      i += 3;
    } else if (verb == SB) {
      std::vector<std::uint8_t> payload;
      size_t j = i + 2;
      bool whole = false;
      if (j < m_input.size()) ++j;  // the option
      while (j + 1 < m_input.size()) {
        if (m_input[j] == IAC && m_input[j + 1] == SE) {
          whole = true;
          break;
        }
        if (m_input[j] == IAC && m_input[j + 1] == IAC) ++j;
        payload.push_back(m_input[j++]);
      }
      if (!whole) break;
      m_requests.push_back(payload);
      if (!payload.empty() && payload[0] >= 1 && payload[0] <= 5) {
        std::vector<std::uint8_t> answer = payload;
        answer[0] = static_cast<std::uint8_t>(answer[0] + 100);
        if (payload[0] == 1 && m_behaviour.baudAnswer && answer.size() == 5) {
          for (int b = 0; b < 4; ++b)
            answer[1 + b] = (*m_behaviour.baudAnswer >> (24 - 8 * b)) & 0xFF;
        }
        if (payload[0] == 5 && m_behaviour.controlAnswer && answer.size() == 2) {
          answer[1] = *m_behaviour.controlAnswer;
        }
        answers.insert(answers.end(), {IAC, SB, kComPort});
        for (std::uint8_t v : answer) {
          answers.push_back(v);
          if (v == IAC) answers.push_back(IAC);
        }
        answers.insert(answers.end(), {IAC, SE});
      }
      i = j + 2;
    } else {
      i += 2;
    }
  }
  m_input.erase(m_input.begin(), m_input.begin() + static_cast<long>(i));
  if (m_behaviour.silent) answers.clear();
  return answers;
}

void FakeRfc2217Server::Run() {
  for (;;) {
    int client;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      client = m_client;
    }
    pollfd fds[2] = {{m_stop.Fd(), POLLIN, 0}, {client >= 0 ? client : m_listen, POLLIN, 0}};
    if (poll(fds, 2, 20) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) return;
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (client < 0) {
      const int accepted = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      std::lock_guard<std::mutex> lock(m_mutex);
      m_client = accepted;
      if (accepted >= 0) ++m_accepted;
      m_input.clear();
      continue;
    }
    std::uint8_t buffer[4096];
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    std::vector<std::uint8_t> answers;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (got <= 0) {
        if (m_client == client) close(m_client);
        m_client = -1;
        continue;
      }
      m_input.insert(m_input.end(), buffer, buffer + got);
      answers = Consume();
    }
    SendAll(client, answers.data(), answers.size());
  }
}

}  // namespace qvtest
