// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An engine whose COM1 is a pty, owned by a test window thread. Every engine
// operation runs on that window thread, as in the program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serial/my_serial_port.h"
#include "tests/testkit/pty_pair.h"
#include "tests/testkit/rx_window.h"

namespace qvtest {

// Bytes that show order and loss: a counter mixed with a seed.
inline std::vector<uint8_t> Pattern(size_t count, unsigned seed = 0) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>((i * 131 + i / 256 + seed) & 0xFF);
  return bytes;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.Ok());
    MapComPort(1, m_pty.SlavePath());
  }
  void TearDown() override {
    OnWindow([this] { m_engine.ClosePort(); });
    unsetenv("QUILVANE_PORTS");
  }

  void OnWindow(std::function<void()> work) {
    EXPECT_TRUE(m_window.Thread().RunSync(std::move(work))) << "the window thread hangs";
  }
  int Open(int port = 1, int baudRate = 115200, char parity = 'N', int dataBits = 8,
           int stopBitsIndex = 0) {
    int result = -1;
    OnWindow([&] {
      result =
          m_engine.OpenPort(m_window.Target(), port, baudRate, parity, dataBits, stopBitsIndex);
    });
    return result;
  }
  int Start() {
    int result = -1;
    OnWindow([&] { result = m_engine.StartThreads(); });
    return result;
  }
  bool OpenAndStart() { return Open() == 1 && Start() == 1; }
  // What EnqueueTx reports queued.
  int Enqueue(const std::vector<uint8_t>& bytes) {
    int queued = -1;
    OnWindow([&] { queued = m_engine.EnqueueTx(bytes.data(), static_cast<int>(bytes.size())); });
    return queued;
  }
  void Close() {
    OnWindow([this] { m_engine.ClosePort(); });
  }
  int TxPending() {
    int pending = -1;
    OnWindow([&] { pending = m_engine.TxPending(); });
    return pending;
  }

  PtyPair m_pty;
  CMySerialPort m_engine;
  RxWindow m_window{m_engine};
};

}  // namespace qvtest
