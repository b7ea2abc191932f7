// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on a port served by ser2net (a pty behind it, on 127.0.0.1):
// the same threads, rings and notifications as for a local device, with
// every byte value passing both ways over RFC 2217 and raw TCP, a stream
// checked byte for byte, and the server going away as a hang-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "serial/my_serial_port.h"
#include "tests/serial/engine_fixture.h"
#include "tests/testkit/ser2net_server.h"

namespace {

constexpr size_t kStreamBytes = 1 << 20;

class EngineRemoteTest : public qvtest::EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (qvtest::Ser2NetServer::ProgramPath().empty()) {
      GTEST_SKIP() << "ser2net is not installed (tools/setup.sh --test installs it)";
    }
    ASSERT_TRUE(m_pty.Ok());
    m_server = std::make_unique<qvtest::Ser2NetServer>(m_pty.SlavePath());
    ASSERT_TRUE(m_server->Start()) << m_server->Log();
    qvtest::MapComPort(1, GetParam() ? m_server->Rfc2217Url() : m_server->RawUrl());
  }
  // Opened and started, with ser2net holding the pty (a raw port's
  // connection is made before the server opens its device).
  bool OpenAndStartRemote() {
    return OpenAndStart() && qvtest::WaitUntil([&] { return m_server->HoldsDevice(); });
  }
  void TearDown() override {
    EngineTest::TearDown();
    m_server.reset();
  }

  std::unique_ptr<qvtest::Ser2NetServer> m_server;
};

std::vector<uint8_t> AllByteValues() {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  return all;
}

TEST_P(EngineRemoteTest, EveryByteValuePassesBothWays) {
  ASSERT_TRUE(OpenAndStartRemote());
  const std::vector<uint8_t> all = AllByteValues();
  Enqueue(all);
  EXPECT_EQ(m_pty.ReadExactly(all.size()), all);
  ASSERT_TRUE(m_pty.Write(all));
  ASSERT_TRUE(m_window.WaitForBytes(all.size()));
  EXPECT_EQ(m_window.Received(), all);
}

TEST_P(EngineRemoteTest, AStreamArrivesWholeAndInOrderBothWays) {
  ASSERT_TRUE(OpenAndStartRemote());
  const std::vector<uint8_t> down = qvtest::Pattern(kStreamBytes, 7);
  ASSERT_TRUE(m_pty.Write(down));
  ASSERT_TRUE(m_window.WaitForBytes(down.size()));
  EXPECT_TRUE(m_window.Received() == down) << "the received stream differs";

  // The transmit ring holds 64 KiB: a stream goes in as it drains.
  const std::vector<uint8_t> up = qvtest::Pattern(kStreamBytes, 3);
  std::vector<uint8_t> arrived;
  size_t queued = 0;
  while (arrived.size() < up.size()) {
    if (queued < up.size() && TxPending() < 32768) {
      const size_t n = std::min<size_t>(16384, up.size() - queued);
      Enqueue({up.begin() + static_cast<long>(queued), up.begin() + static_cast<long>(queued + n)});
      queued += n;
    }
    const std::vector<uint8_t> more = m_pty.ReadFor(std::chrono::milliseconds(5));
    arrived.insert(arrived.end(), more.begin(), more.end());
    if (more.empty() && queued == up.size() && TxPending() == 0) {
      const std::vector<uint8_t> rest = m_pty.ReadExactly(up.size() - arrived.size());
      arrived.insert(arrived.end(), rest.begin(), rest.end());
      break;
    }
  }
  EXPECT_TRUE(arrived == up) << "the sent stream differs (" << arrived.size() << " bytes came)";
}

TEST_P(EngineRemoteTest, TheServerGoingAwayIsAHangUpAfterWhatCameBefore) {
  m_window.CloseOnHangUp(true);
  ASSERT_TRUE(OpenAndStartRemote());
  ASSERT_TRUE(m_pty.Write(std::string("last words\r\n")));
  ASSERT_TRUE(m_window.WaitForBytes(12));
  m_server->Stop();
  ASSERT_TRUE(qvtest::WaitUntil([&] { return m_window.HangUps() == 1; }));
  EXPECT_EQ(m_window.ReceivedAtLastHangUp(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Rfc2217AndRawTcp, EngineRemoteTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Rfc2217" : "RawTcp";
                         });

}  // namespace
