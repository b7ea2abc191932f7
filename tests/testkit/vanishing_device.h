// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device that goes away while it talks: a thread writes lines to the master
// of a pty until a number of bytes went out, then closes the master, so the
// slave side sees a hang-up with data still on its way. The window thread
// must keep running meanwhile (the engine hands it every batch).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "tests/testkit/pty_pair.h"

namespace qvtest {

class VanishingDevice {
 public:
  // `pty` must hold no slave side of its own (PtyPair does not).
  VanishingDevice(PtyPair& pty, size_t bytesBeforeLoss);
  ~VanishingDevice();  // stops writing if it has not gone yet, and joins
  VanishingDevice(const VanishingDevice&) = delete;
  VanishingDevice& operator=(const VanishingDevice&) = delete;

  bool Gone() const { return m_gone.load(); }
  size_t Written() const { return m_written.load(); }
  // Every byte written, in order, and when the master was closed; both
  // valid once Gone().
  const std::string& Sent() const { return m_sent; }
  std::chrono::steady_clock::time_point GoneAt() const { return m_goneAt; }

 private:
  std::atomic<size_t> m_written{0};
  std::atomic<bool> m_gone{false};
  std::atomic<bool> m_giveUp{false};
  std::string m_sent;  // the thread's until m_gone
  std::chrono::steady_clock::time_point m_goneAt;
  std::thread m_thread;  // last: starts after the members it uses
};

}  // namespace qvtest
