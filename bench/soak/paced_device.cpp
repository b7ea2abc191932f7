// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/soak/paced_device.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace soak {

namespace {

// The pace lets a little run up after a stall (a paused window fills the
// pty), never a burst of the whole stall.
constexpr double kMaxCredit = 4096;
// Longest wait of one turn of the thread. At 138240 bytes/s about 276 bytes fall due in that time.
constexpr int kTickMs = 2;

}  // namespace

std::string_view StreamLine() {
  // The three bytes need their length given, since the leading zero would end a plain C string.
  // The string is static, so the returned view stays valid.
  static const std::string line = std::string("soak line \xC4\xE3\xBA\xC3 \xB5\xA5\xCF\xEE ") +
                                  std::string("\x00\x80\xFF", 3) +
                                  " 0123456789 abcdefghijklmnopqrstuvwxy\r\n";
  return line;
}

PacedDevice::PacedDevice(int masterFd, double bytesPerSecond)
    : m_fd(masterFd), m_bytesPerSecond(bytesPerSecond), m_thread([this] { Run(); }) {}

PacedDevice::~PacedDevice() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  // Joined with the mutex released: Run needs it once more to see the flag.
  m_thread.join();
}

void PacedDevice::StartStream() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_streaming = true;
  m_written = 0;
  m_credit = 0;
}

uint64_t PacedDevice::StopStream() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // WriteDue runs under the same mutex, so no write is under way here and m_written is final.
  m_streaming = false;
  return m_written;
}

std::string PacedDevice::TakeReceived() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::exchange(m_received, {});
}

size_t PacedDevice::ReceivedCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received.size();
}

void PacedDevice::WriteDue(double seconds) {
  m_credit = std::min(kMaxCredit, m_credit + seconds * m_bytesPerSecond);
  char block[4096];
  // Whole bytes go out and the fraction stays as credit: 2 ms at 138240 bytes/s is 276.48, so 276
  // are due and 0.48 is kept. The cap on the credit equals the size of block, so due can't overrun
  // it.
  const size_t due = static_cast<size_t>(m_credit);
  for (size_t i = 0; i < due; ++i) block[i] = StreamByte(m_written + i);
  const ssize_t n = write(m_fd, block, due);
  if (n <= 0) return;  // the pty is full: the window is paused or behind
  // Only what the pty took is counted, so after a short write the pattern goes on at the right
  // byte.
  m_written += static_cast<uint64_t>(n);
  m_credit -= static_cast<double>(n);
}

void PacedDevice::Run() {
  auto last = std::chrono::steady_clock::now();
  for (;;) {
    pollfd p{m_fd, POLLIN, 0};
    poll(&p, 1, kTickMs);
    char buf[4096];
    const ssize_t got = (p.revents & POLLIN) != 0 ? read(m_fd, buf, sizeof buf) : 0;
    const auto now = std::chrono::steady_clock::now();
    // The real time since the last turn, as poll returns early when the window sends something.
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) return;
    if (got > 0) m_received.append(buf, static_cast<size_t>(got));
    if (m_streaming) WriteDue(seconds);
  }
}

}  // namespace soak
