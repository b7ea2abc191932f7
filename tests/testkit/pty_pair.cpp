// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qvtest {

namespace {

// Plays the device on the master side of a pty without ever blocking in read or write. The
// constructor makes the master non-blocking, and waiting is done in short poll() slices against a
// steady-clock deadline. ReadFor goes through ReadExactly, which collects with ReadAvailable. When
// openpty fails the master stays -1, which Ok() reports.
int MillisLeft(std::chrono::steady_clock::time_point end) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PtyPair::PtyPair() {
  int master = -1;
  int slave = -1;
  char name[128] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
  // With no slave held here, the master notices when the code under test closes the last one.
  close(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  m_master = master;
  m_slavePath = name;
}

PtyPair::~PtyPair() {
  CloseMaster();
}

void PtyPair::CloseMaster() {
  if (m_master >= 0) close(m_master);
  // Makes a second call harmless, such as the destructor's after an explicit close; the number may
  // belong to another file by then.
  m_master = -1;
}

bool PtyPair::Write(const std::vector<uint8_t>& bytes) {
  const auto end = std::chrono::steady_clock::now() + kHangGuard;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{m_master, POLLOUT, 0};
    // Reached only when nothing was written, so a transfer that keeps moving may outlast the
    // guard.
    if (MillisLeft(end) == 0) return false;
    poll(&p, 1, 10);
  }
  return true;
}

std::vector<uint8_t> PtyPair::ReadAvailable() {
  std::vector<uint8_t> out;
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = read(m_master, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN, or EIO while no slave is open
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

std::vector<uint8_t> PtyPair::ReadExactly(size_t count, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::vector<uint8_t> out;
  while (out.size() < count) {
    // Takes all that is there, so the result can exceed the count: asked for 4 with 6 waiting, it
    // returns 6.
    const std::vector<uint8_t> more = ReadAvailable();
    out.insert(out.end(), more.begin(), more.end());
    if (out.size() >= count) break;
    const int left = MillisLeft(end);
    if (left == 0) break;
    pollfd p{m_master, POLLIN, 0};
    // A master without an open slave reports POLLHUP at once: do not spin.
    if (poll(&p, 1, left < 10 ? left : 10) > 0 && !(p.revents & POLLIN)) {
      usleep(1000);
    }
  }
  return out;
}

std::vector<uint8_t> PtyPair::ReadFor(std::chrono::milliseconds quiet) {
  // No read reaches the largest size_t, so only the time limit ends this one.
  return ReadExactly(static_cast<size_t>(-1), quiet);
}

void MapComPort(int number, const std::string& path) {
  // For example, 7 and /dev/pts/3 give COM7=/dev/pts/3.
  const std::string map = "COM" + std::to_string(number) + "=" + path;
  setenv("QUILVANE_PORTS", map.c_str(), 1);
}

}  // namespace qvtest
