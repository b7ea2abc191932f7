#pragma once
// A device that goes away while it talks: a thread writes lines to the master
// of a pty until a number of bytes went out, then closes the master, so the
// slave side sees a hang-up with data still on its way. The window thread
// must keep running meanwhile (the engine hands it every batch).
#include <atomic>
#include <cstddef>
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

 private:
  std::atomic<size_t> m_written{0};
  std::atomic<bool> m_gone{false};
  std::atomic<bool> m_giveUp{false};
  std::thread m_thread;  // last: starts after the members it uses
};

}  // namespace qvtest
