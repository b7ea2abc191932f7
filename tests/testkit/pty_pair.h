// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pseudo-terminal standing in for a serial device in tests and benchmarks:
// the test holds the master side ("the device"); the code under test opens
// the slave side by its path, usually through a COM name (MapComPort).
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/testkit/wait_until.h"

namespace qvtest {

class PtyPair {
 public:
  PtyPair();  // opens a pair; the test's slave descriptor is closed again
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return m_master >= 0; }
  int Master() const { return m_master; }
  const std::string& SlavePath() const { return m_slavePath; }

  // Writes every byte to the master, waiting while the pty is full; false if
  // the master fails or the hang guard passes.
  bool Write(const std::vector<uint8_t>& bytes);
  bool Write(const std::string& text) {
    return Write(std::vector<uint8_t>(text.begin(), text.end()));
  }
  // What the master can read now, without waiting.
  std::vector<uint8_t> ReadAvailable();
  // Reads until `count` bytes have come or `limit` passed.
  std::vector<uint8_t> ReadExactly(size_t count, std::chrono::milliseconds limit = kHangGuard);
  // Reads for `quiet` and returns what came (for checks that nothing comes).
  std::vector<uint8_t> ReadFor(std::chrono::milliseconds quiet);
  // The device goes away: the slave side sees a hang-up.
  void CloseMaster();

 private:
  int m_master = -1;
  std::string m_slavePath;
};

// Points COM<number> at `path` through QUILVANE_PORTS (replacing the map).
void MapComPort(int number, const std::string& path);

}  // namespace qvtest
