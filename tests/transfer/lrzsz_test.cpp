// SPDX-License-Identifier: GPL-3.0-or-later
// Our XMODEM and YMODEM against lrzsz over a pty, byte for byte both ways,
// directly and through ser2net (rfc2217://): every block size's edges, a
// batch, a receiver that dies, and a cancel from our side.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/serial_device.h"
#include "tests/testkit/ser2net_server.h"
#include "tests/testkit/wait_until.h"
#include "tests/transfer/lrzsz_peer.h"
#include "tests/transfer/transfer_ends.h"
#include "transfer/device_link.h"
#include "transfer/run.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"

namespace {

using qvtest::LrzszPeer;
using transfer::Outcome;
using namespace std::chrono_literals;

constexpr size_t kMiB = 1u << 20;
// The edges of both block sizes, and a file long enough to be many blocks.
const std::vector<size_t> kSizes = {0, 1, 127, 128, 129, 1023, 1024, 1025, kMiB};

#define SKIP_WITHOUT(program)                                                              \
  if (LrzszPeer::ProgramPath(program).empty()) {                                           \
    GTEST_SKIP() << program << " is not installed (tools/setup.sh --test installs lrzsz)"; \
  }

// Our end of the line: the pty's slave, directly or through a serial server.
struct OurPort {
  platform::SerialDevice device;
  std::unique_ptr<transfer::DeviceLink> link;

  explicit OurPort(const std::string& path) {
    if (!device.Open(path) ||
        !device.ApplyLineSettings({115200, 8, platform::SerialParity::kNone, 1})) {
      return;
    }
    link = std::make_unique<transfer::DeviceLink>(device, path);
  }
  bool Ok() const { return link != nullptr; }
};

// Runs `session` on `port` and returns how it ended; `onProgress` sees every
// step.
transfer::RunResult RunOn(OurPort& port, transfer::Session& session,
                          const std::function<void(const transfer::Progress&)>& onProgress = {}) {
  return transfer::Run(session, *port.link, onProgress);
}

// XMODEM has no size: the file rx writes is ours padded with 0x1A to the end
// of its last block, which is a short one for a short tail.
void ExpectXmodemCopy(const std::string& got, const std::string& sent) {
  ASSERT_GE(got.size(), sent.size());
  EXPECT_TRUE(got.compare(0, sent.size(), sent) == 0) << "the data differs";
  const std::string padding = got.substr(sent.size());
  EXPECT_EQ(padding, std::string(padding.size(), 0x1A));
  EXPECT_LT(padding.size(), 128u) << "a short tail goes in 128-byte blocks";
}

struct Mode {
  const char* name;
  std::vector<std::string> lrzsz;  // the far side's command
  bool longBlocks;                 // our sender's 1K blocks
  int crcRequests;                 // our receiver's 'C' before NAK; 0: checksums only
};

TEST(LrzszTransfer, OurXmodemSenderIntoRx) {
  SKIP_WITHOUT("rx");
  const Mode modes[] = {
      {"checksum (rx asks NAK)", {"rx", "-b", "-q"}, false, 0},
      {"CRC (rx -c asks C)", {"rx", "-b", "-q", "-c"}, false, 0},
      {"1K blocks", {"rx", "-b", "-q", "-c"}, true, 0},
  };
  for (const Mode& mode : modes) {
    for (size_t size : kSizes) {
      SCOPED_TRACE(std::string(mode.name) + ", " + std::to_string(size) + " bytes");
      LrzszPeer peer;
      ASSERT_TRUE(peer.Ok());
      OurPort port(peer.SlavePath());
      ASSERT_TRUE(port.Ok());
      const std::string bytes = qvtest::TransferBytes(size, static_cast<uint32_t>(size));
      std::vector<std::string> command = mode.lrzsz;
      command.push_back("got");
      ASSERT_TRUE(peer.Start(command));
      transfer::XmodemSendOptions options;
      options.longBlocks = mode.longBlocks;
      transfer::XmodemSender sender(qvtest::Sources({{"sent", bytes}}), options);
      const auto result = RunOn(port, sender);
      EXPECT_EQ(result.outcome, Outcome::kDone) << result.text;
      EXPECT_EQ(peer.Wait(), 0) << peer.ErrorOutput();
      const auto got = peer.FileBytes("got");
      ASSERT_TRUE(got.has_value());
      ExpectXmodemCopy(*got, bytes);
    }
  }
}

TEST(LrzszTransfer, SxIntoOurXmodemReceiver) {
  SKIP_WITHOUT("sx");
  const Mode modes[] = {
      {"checksum (we ask NAK)", {"sx", "-b", "-q"}, false, 0},
      {"CRC (we ask C)", {"sx", "-b", "-q"}, false, 3},
      {"1K blocks (sx -k)", {"sx", "-b", "-q", "-k"}, false, 3},
  };
  for (const Mode& mode : modes) {
    for (size_t size : kSizes) {
      SCOPED_TRACE(std::string(mode.name) + ", " + std::to_string(size) + " bytes");
      LrzszPeer peer;
      ASSERT_TRUE(peer.Ok());
      const std::string bytes = qvtest::TransferBytes(size, static_cast<uint32_t>(size) + 7);
      ASSERT_TRUE(peer.PutFile("sent", bytes));
      OurPort port(peer.SlavePath());
      ASSERT_TRUE(port.Ok());
      std::vector<std::string> command = mode.lrzsz;
      command.push_back("sent");
      ASSERT_TRUE(peer.Start(command));
      qvtest::MemorySink sink;
      transfer::XmodemReceiveOptions options;
      options.fileName = "got";
      options.crcRequests = mode.crcRequests;
      transfer::XmodemReceiver receiver(sink, options);
      const auto result = RunOn(port, receiver);
      EXPECT_EQ(result.outcome, Outcome::kDone) << result.text;
      EXPECT_EQ(peer.Wait(), 0) << peer.ErrorOutput();
      ASSERT_EQ(sink.files.size(), 1u);
      EXPECT_EQ(sink.files[0].name, "got");
      EXPECT_TRUE(sink.files[0].whole);
      EXPECT_TRUE(sink.files[0].bytes == bytes) << "got " << sink.files[0].bytes.size() << " bytes";
    }
  }
}

// Every size in one batch: file "f<size>".
std::vector<std::pair<std::string, std::string>> BatchOfEverySize() {
  std::vector<std::pair<std::string, std::string>> files;
  for (size_t size : kSizes) {
    files.emplace_back("f" + std::to_string(size), qvtest::TransferBytes(size, 1000u + size));
  }
  return files;
}

// A YMODEM batch through `path` (the pty's slave, or a server's address)
// into rb: every file whole at its exact size.
void SendBatchIntoRb(LrzszPeer& peer, const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& files) {
  OurPort port(path);
  ASSERT_TRUE(port.Ok());
  ASSERT_TRUE(peer.Start({"rb", "-b", "-q"}));
  transfer::XmodemSendOptions options;
  options.batch = true;
  options.longBlocks = true;
  transfer::XmodemSender sender(qvtest::Sources(files), options);
  const auto result = RunOn(port, sender);
  EXPECT_EQ(result.outcome, Outcome::kDone) << result.text;
  EXPECT_EQ(peer.Wait(), 0) << peer.ErrorOutput();
  for (const auto& [name, bytes] : files) {
    const auto got = peer.FileBytes(name);
    ASSERT_TRUE(got.has_value()) << name;
    EXPECT_TRUE(*got == bytes) << name << ": got " << got->size() << " bytes";
  }
}

// sb's batch through `path` into our receiver: the names and every byte.
void ReceiveBatchFromSb(LrzszPeer& peer, const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::string> command = {"sb", "-q"};
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(peer.PutFile(name, bytes));
    command.push_back(name);
  }
  OurPort port(path);
  ASSERT_TRUE(port.Ok());
  ASSERT_TRUE(peer.Start(command));
  qvtest::MemorySink sink;
  transfer::XmodemReceiveOptions options;
  options.batch = true;
  transfer::XmodemReceiver receiver(sink, options);
  const auto result = RunOn(port, receiver);
  EXPECT_EQ(result.outcome, Outcome::kDone) << result.text;
  EXPECT_EQ(peer.Wait(), 0) << peer.ErrorOutput();
  ASSERT_EQ(sink.files.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].first);
    EXPECT_EQ(sink.files[i].name, files[i].first);
    EXPECT_TRUE(sink.files[i].whole);
    EXPECT_TRUE(sink.files[i].bytes == files[i].second)
        << "got " << sink.files[i].bytes.size() << " bytes";
  }
}

TEST(LrzszTransfer, YmodemBatchOfEverySizeBothWays) {
  SKIP_WITHOUT("rb");
  SKIP_WITHOUT("sb");
  const auto files = BatchOfEverySize();
  {
    SCOPED_TRACE("ours into rb");
    LrzszPeer peer;
    ASSERT_TRUE(peer.Ok());
    SendBatchIntoRb(peer, peer.SlavePath(), files);
  }
  {
    SCOPED_TRACE("sb into ours");
    LrzszPeer peer;
    ASSERT_TRUE(peer.Ok());
    ReceiveBatchFromSb(peer, peer.SlavePath(), files);
  }
}

TEST(LrzszTransfer, ThroughSer2NetBothWays) {
  SKIP_WITHOUT("rb");
  SKIP_WITHOUT("sb");
  if (qvtest::Ser2NetServer::ProgramPath().empty()) {
    GTEST_SKIP() << "ser2net is not installed (tools/setup.sh --test installs it)";
  }
  struct Case {
    const char* name;
    bool ours;  // we send (into rb), else sb sends to us
    std::vector<size_t> sizes;
  };
  const Case cases[] = {
      {"ours into rb, the edges of a short block and 1 MiB", true, {127, 128, 129, kMiB}},
      // Every value of a byte, 0xFF (Telnet's IAC) included, both ways.
      {"sb into ours", false, {1025}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LrzszPeer peer;
    ASSERT_TRUE(peer.Ok());
    qvtest::Ser2NetServer server(peer.SlavePath());
    ASSERT_TRUE(server.Start()) << server.Log();
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t size : c.sizes) {
      files.emplace_back("r" + std::to_string(size), qvtest::TransferBytes(size, 2000u + size));
    }
    if (c.ours) {
      SendBatchIntoRb(peer, server.Rfc2217Url(), files);
    } else {
      ReceiveBatchFromSb(peer, server.Rfc2217Url(), files);
    }
  }
}

// Far enough into 1 MiB that blocks are flowing, well before its end.
constexpr uint64_t kCutAt = 64 * 1024;

TEST(LrzszTransfer, AReceiverKilledMidTransferEndsOurSenderAsSilent) {
  SKIP_WITHOUT("rx");
  LrzszPeer peer;
  ASSERT_TRUE(peer.Ok());
  OurPort port(peer.SlavePath());
  ASSERT_TRUE(port.Ok());
  ASSERT_TRUE(peer.Start({"rx", "-b", "-q", "-c", "got"}));
  transfer::XmodemSendOptions options;
  options.longBlocks = true;
  // Short bounds keep the test short; the rule (retries, then silent) is the same.
  options.retries = 2;
  options.replyTimeout = 300ms;
  transfer::XmodemSender sender(qvtest::Sources({{"sent", qvtest::TransferBytes(kMiB, 3)}}),
                                options);
  bool killed = false;
  const auto result = RunOn(port, sender, [&](const transfer::Progress& progress) {
    if (!killed && progress.fileDone >= kCutAt) {
      peer.Kill();
      killed = true;
    }
  });
  ASSERT_TRUE(killed);
  EXPECT_EQ(result.outcome, Outcome::kPeerSilent) << result.text;
  EXPECT_FALSE(result.text.empty());
  EXPECT_LT(sender.CurrentProgress().fileDone, kMiB);
}

// Interrupts `link` from another thread once `progressed` is set, as the
// window's cancel button does.
class CancelFromAnotherThread {
 public:
  explicit CancelFromAnotherThread(transfer::Link& link)
      : m_done(std::async(std::launch::async, [this, &link] {
          if (qvtest::WaitUntil([this] { return m_progressed.load(); })) link.Interrupt();
        })) {}
  ~CancelFromAnotherThread() {
    m_progressed = true;
    m_done.wait();
  }
  void Progressed() { m_progressed = true; }

 private:
  std::atomic<bool> m_progressed{false};
  std::future<void> m_done;
};

TEST(LrzszTransfer, OurCancelEndsLrzszToo) {
  SKIP_WITHOUT("rx");
  SKIP_WITHOUT("sx");
  struct Case {
    const char* name;
    bool weSend;
  };
  for (const Case& c : {Case{"we send to rx", true}, Case{"sx sends to us", false}}) {
    SCOPED_TRACE(c.name);
    LrzszPeer peer;
    ASSERT_TRUE(peer.Ok());
    const std::string bytes = qvtest::TransferBytes(kMiB, 4);
    ASSERT_TRUE(peer.PutFile("sent", bytes));
    OurPort port(peer.SlavePath());
    ASSERT_TRUE(port.Ok());
    // Not quiet: what lrzsz says of the cancel is in a failure's message.
    ASSERT_TRUE(c.weSend ? peer.Start({"rx", "-b", "-c", "got"})
                         : peer.Start({"sx", "-b", "-k", "sent"}));
    qvtest::MemorySink sink;
    transfer::XmodemReceiveOptions receiveOptions;
    receiveOptions.fileName = "got";
    transfer::XmodemSendOptions sendOptions;
    sendOptions.longBlocks = true;
    std::unique_ptr<transfer::Session> session;
    if (c.weSend) {
      session =
          std::make_unique<transfer::XmodemSender>(qvtest::Sources({{"sent", bytes}}), sendOptions);
    } else {
      session = std::make_unique<transfer::XmodemReceiver>(sink, receiveOptions);
    }
    transfer::RunResult result;
    {
      CancelFromAnotherThread cancel(*port.link);
      result = RunOn(port, *session, [&](const transfer::Progress& progress) {
        if (progress.fileDone >= kCutAt) cancel.Progressed();
      });
    }
    EXPECT_EQ(result.outcome, Outcome::kCancelled) << result.text;
    EXPECT_LT(session->CurrentProgress().fileDone, kMiB);
    // lrzsz takes the goodbye and gives up on its own, rather than waiting
    // out its retries or being killed.
    const std::optional<int> exit = peer.Wait(30s);
    ASSERT_TRUE(exit.has_value()) << "lrzsz still runs after our cancel: " << peer.ErrorOutput();
    EXPECT_GT(*exit, 0) << "lrzsz failed by itself, not by a signal: " << peer.ErrorOutput();
    if (!c.weSend) {
      ASSERT_EQ(sink.files.size(), 1u);
      EXPECT_FALSE(sink.files[0].whole) << "a cancelled file is not ended as whole";
    }
  }
}

// The cancel's goodbye right behind a block the receiver has not read yet
// (on a line: the CANs follow the block's last byte at once). rx reads
// both, ACKs the block and purges what else it read, the goodbye with it:
// then it times out block after block (about 100 s) instead of ending.
TEST(LrzszTransfer, OurCancelRightBehindABlockEndsRxToo) {
  SKIP_WITHOUT("rx");
  LrzszPeer peer;
  ASSERT_TRUE(peer.Ok());
  OurPort port(peer.SlavePath());
  ASSERT_TRUE(port.Ok());
  ASSERT_TRUE(peer.Start({"rx", "-b", "-c", "got"}));
  transfer::XmodemSendOptions options;
  options.longBlocks = true;
  transfer::XmodemSender sender(qvtest::Sources({{"sent", qvtest::TransferBytes(kMiB, 5)}}),
                                options);
  bool cancelled = false;
  std::thread resume;
  const auto result = RunOn(port, sender, [&](const transfer::Progress& progress) {
    // Called after a step's bytes went: a block is on its way to rx.
    if (!cancelled && progress.fileDone >= kCutAt) {
      peer.Pause();
      port.link->Interrupt();
      cancelled = true;
      // rx goes on once the block and the goodbye wait for it together.
      resume = std::thread([&] {
        std::this_thread::sleep_for(300ms);
        peer.Resume();
      });
    }
  });
  ASSERT_TRUE(cancelled);
  resume.join();
  EXPECT_EQ(result.outcome, Outcome::kCancelled) << result.text;
  const std::optional<int> exit = peer.Wait(30s);
  ASSERT_TRUE(exit.has_value()) << "rx still runs after our cancel: " << peer.ErrorOutput();
  EXPECT_GT(*exit, 0) << peer.ErrorOutput();
}

}  // namespace
