// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/vanishing_device.h"

#include <poll.h>
#include <unistd.h>

#include <string>

namespace qvtest {

// A thread repeats one line into the pty master until the byte target is met or the destructor
// sets m_giveUp, then closes the master and sets m_gone last, which publishes m_sent and m_goneAt
// to readers.
VanishingDevice::VanishingDevice(PtyPair& pty, size_t bytesBeforeLoss)
    : m_thread([this, &pty, bytesBeforeLoss] {
        const std::string line = "device line \xC4\xE3\xBA\xC3 0123456789\r\n";
        while (m_written < bytesBeforeLoss && !m_giveUp) {
          const ssize_t n = write(pty.Master(), line.data(), line.size());
          if (n > 0) {
            m_sent.append(line, 0, static_cast<size_t>(n));
            m_written += static_cast<size_t>(n);
          } else {
            // The wait is capped at 5 ms so that m_giveUp is soon seen.
            pollfd p{pty.Master(), POLLOUT, 0};
            poll(&p, 1, 5);
          }
        }
        m_goneAt = std::chrono::steady_clock::now();
        pty.CloseMaster();
        m_gone = true;
      }) {}

VanishingDevice::~VanishingDevice() {
  m_giveUp = true;
  m_thread.join();
}

}  // namespace qvtest
