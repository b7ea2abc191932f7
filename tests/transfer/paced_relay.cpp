// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/transfer/paced_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;

// What a side's UART holds before its writer has to wait: the relay reads
// no more than this ahead of the line.
constexpr size_t kFifoBytes = 4096;
// Bytes handed to the far pty at once: 1.4 ms of line at 115200 8N1.
constexpr size_t kChunk = 16;
constexpr auto kIdleAfter = std::chrono::milliseconds(2);

// One way of the cable: bytes read from `from`, going out to `to` at the pace.
struct Direction {
  int from;
  int to;
  std::string pending;
  Clock::time_point lineFree{};  // when the line has sent all it was given
};

}  // namespace

PacedRelay::PacedRelay(double bytesPerSecond, End end0, End end1)
    : m_bytesPerSecond(bytesPerSecond) {
  const End ends[2] = {end0, end1};
  for (int end = 0; end < 2; ++end) {
    if (ends[end] == End::kSocket) {
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
      m_masters[end] = pair[0];
      m_slaves[end] = pair[1];
      fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
      continue;
    }
    char name[128] = {};
    termios raw{};
    cfmakeraw(&raw);
    // The relay keeps the slave open: a master whose slave no one holds
    // polls a hang-up, between one program on it and the next.
    if (openpty(&m_masters[end], &m_slaves[end], name, &raw, nullptr) != 0) {
      m_masters[end] = -1;
      return;
    }
    fcntl(m_slaves[end], F_SETFD, FD_CLOEXEC);
    fcntl(m_masters[end], F_SETFL, fcntl(m_masters[end], F_GETFL) | O_NONBLOCK);
    fcntl(m_masters[end], F_SETFD, FD_CLOEXEC);
    m_slavePaths[end] = name;
  }
  m_stop = eventfd(0, EFD_CLOEXEC);
  if (Ok()) m_thread = std::thread([this] { Run(); });
}

PacedRelay::~PacedRelay() {
  if (m_thread.joinable()) {
    const uint64_t one = 1;
    (void)!write(m_stop, &one, sizeof one);
    m_thread.join();
  }
  for (int end = 0; end < 2; ++end) {
    if (m_masters[end] >= 0) close(m_masters[end]);
    if (m_slaves[end] >= 0) close(m_slaves[end]);
  }
  if (m_stop >= 0) close(m_stop);
}

void PacedRelay::Run() {
  const bool paced = m_bytesPerSecond > 0;
  const auto byteTime = paced ? std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(1.0 / m_bytesPerSecond))
                              : Clock::duration::zero();
  const size_t chunk = paced ? kChunk : kFifoBytes;
  Direction ways[2] = {{m_masters[0], m_masters[1], {}, {}}, {m_masters[1], m_masters[0], {}, {}}};
  for (;;) {
    const Clock::time_point now = Clock::now();
    int timeoutMs = -1;
    for (Direction& way : ways) {
      if (way.pending.empty()) continue;
      // A line idle for longer than a wake-up's lateness starts afresh; one
      // that is sending keeps its own clock, so a late wake-up costs no rate.
      if (way.lineFree < now - kIdleAfter) way.lineFree = now;
      if (way.lineFree <= now) {
        const ssize_t n = write(way.to, way.pending.data(), std::min(way.pending.size(), chunk));
        if (n > 0) {
          way.pending.erase(0, static_cast<size_t>(n));
          way.lineFree += byteTime * n;
        } else {
          timeoutMs = 1;  // the far side's queue is full: look again soon
        }
      }
      if (!way.pending.empty()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(way.lineFree - now);
        const int ms = static_cast<int>(std::max<long long>(wait.count(), 0));
        timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
      }
    }
    auto wanted = [](const Direction& way) {
      return static_cast<short>(way.pending.size() < kFifoBytes ? POLLIN : 0);
    };
    pollfd fds[3] = {{m_stop, POLLIN, 0},
                     {ways[0].from, wanted(ways[0]), 0},
                     {ways[1].from, wanted(ways[1]), 0}};
    if (poll(fds, 3, timeoutMs) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) return;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i + 1].revents & POLLIN)) continue;
      char buffer[kFifoBytes];
      const ssize_t n = read(ways[i].from, buffer, kFifoBytes - ways[i].pending.size());
      if (n > 0) ways[i].pending.append(buffer, static_cast<size_t>(n));
    }
  }
}

}  // namespace qvtest
