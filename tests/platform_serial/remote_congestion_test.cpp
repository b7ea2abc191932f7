// SPDX-License-Identifier: GPL-3.0-or-later
// A port on a serial server under congestion and failure: a server that
// stops reading while the writer waits, a server that keeps sending while
// the port is purged, and the failures an opening keeps apart from the
// opening before.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/descriptor_write.h"
#include "platform/serial/protocol/telnet_codec.h"
#include "platform/serial/serial_device.h"
#include "platform/serial/serial_wake_event.h"
#include "tests/testkit/pty_pair.h"
#include "tests/testkit/wait_until.h"

namespace {

using platform::SerialDevice;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t IAC = 255;
constexpr auto kStuck = std::chrono::seconds(10);  // only a hang gets here

// A server on 127.0.0.1 with a small receive buffer, one client, driven by
// the test step by step.
class ScriptedServer {
 public:
  ScriptedServer() {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;  // inherited by the accepted socket; no autotuning
    setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listen, 1);
    socklen_t size = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
  }
  ~ScriptedServer() {
    if (m_client >= 0) close(m_client);
    close(m_listen);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string Url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port);
  }
  // Accepts the client; for Telnet agrees at once to binary both ways and to
  // COM-PORT-OPTION, reading none of the client's requests.
  void Accept(bool telnet) {
    m_client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (telnet) Send({IAC, 253, 0, IAC, 251, 0, IAC, 253, 44});
  }
  void Send(const Bytes& bytes) const {
    ASSERT_EQ(send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Reads and decodes until `dataBytes` data bytes came or the client is
  // quiet.
  void ReadTelnet(std::size_t dataBytes, Bytes& data,
                  std::vector<platform::telnet::Event>& events) const {
    platform::telnet::Decoder decoder;
    std::vector<std::uint8_t> block(65536);
    while (data.size() < dataBytes) {
      pollfd fd{m_client, POLLIN, 0};
      if (poll(&fd, 1, 5000) <= 0) break;
      const ssize_t n = recv(m_client, block.data(), block.size(), 0);
      if (n <= 0) break;
      const int got = decoder.Decode(block.data(), static_cast<int>(n));
      data.insert(data.end(), block.begin(), block.begin() + got);
    }
    events = decoder.TakeEvents();
  }
  // Closes with a reset instead of an orderly end.
  void Reset() {
    const linger abort{1, 0};
    setsockopt(m_client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(m_client);
    m_client = -1;
  }
  int Client() const { return m_client; }

 private:
  int m_listen = -1;
  int m_client = -1;
  int m_port = 0;
};

bool OpenWith(SerialDevice& device, ScriptedServer& server, bool telnet) {
  auto accepted = std::async(std::launch::async, [&] { server.Accept(telnet); });
  const bool open = device.Open(server.Url(telnet ? "rfc2217" : "tcp"));
  accepted.get();
  return open;
}

// Bytes the client's socket holds that the server has not taken.
int Unsent(const SerialDevice& device) {
  int unsent = 0;
  ioctl(device.Fd(), TIOCOUTQ, &unsent);
  return unsent;
}
// More than the requests of the opening: the writer's bytes wait.
constexpr int kSurelyWaiting = 65536;

// Reads data until `count` bytes came, the device failed, or a hang.
Bytes ReadData(SerialDevice& device, std::size_t count) {
  Bytes got;
  qvtest::WaitUntil([&] {
    device.WaitForInput(-1, 20);
    std::uint8_t block[512];
    const int n = device.Read(block, sizeof block);
    if (n > 0) got.insert(got.end(), block, block + n);
    return got.size() >= count || n < 0;
  });
  return got;
}

TEST(RemoteCongestionTest, TheReaderGoesOnWhileTheWriterWaitsAndTheStreamStaysInStep) {
  ScriptedServer server;
  SerialDevice device;
  ASSERT_TRUE(OpenWith(device, server, true));

  // The writer: far more IACs than any socket buffer holds, to a server
  // that does not read.
  platform::WakeEvent stopWriter;
  ASSERT_TRUE(stopWriter.Create());
  const Bytes flood(8 << 20, IAC);
  std::atomic<int> written{-1};
  std::thread writer([&] {
    written = device.Write(flood.data(), static_cast<int>(flood.size()), stopWriter.Fd());
  });
  ASSERT_TRUE(qvtest::WaitUntil([&] { return Unsent(device) > kSurelyWaiting; }));

  // The server asks for an option (the reader must answer it) and sends
  // data: both reach the reader while the writer still waits.
  server.Send({IAC, 251, 1, 'a', 'b', 'c'});
  auto reading = std::async(std::launch::async, [&] { return ReadData(device, 3); });
  const bool readerWentOn = reading.wait_for(kStuck) == std::future_status::ready;
  EXPECT_TRUE(readerWentOn) << "the reader waited for the writer";
  EXPECT_EQ(written.load(), -1) << "the writer should still be waiting";

  stopWriter.Signal();
  writer.join();
  EXPECT_EQ(reading.get(), (Bytes{'a', 'b', 'c'}));
  ASSERT_GT(written.load(), 0);

  // Then the server reads everything; the next write's bytes would start a
  // subnegotiation (0xFA) or refuse binary (0xFE) after a lone IAC.
  const Bytes next = {0xFA, 'h', 0xFE, 'i'};
  const std::size_t expectedData = static_cast<std::size_t>(written.load()) + next.size();
  Bytes data;
  std::vector<platform::telnet::Event> events;
  auto draining =
      std::async(std::launch::async, [&] { server.ReadTelnet(expectedData, data, events); });
  EXPECT_EQ(device.Write(next.data(), static_cast<int>(next.size()), -1),
            static_cast<int>(next.size()));
  draining.get();

  Bytes expected(static_cast<std::size_t>(written.load()), IAC);
  expected.insert(expected.end(), next.begin(), next.end());
  EXPECT_EQ(data.size(), expected.size());
  EXPECT_TRUE(data == expected) << "the server's decoded stream is out of step";
  // The client's own requests at opening, then the answer to WILL ECHO.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().verb, 254);  // DONT
  EXPECT_EQ(events.back().option, 1);
}

TEST(RemoteCongestionTest, PurgingAServerThatKeepsSendingEnds) {
  ScriptedServer server;
  SerialDevice device;
  ASSERT_TRUE(OpenWith(device, server, false));
  // As fast as the connection takes it, until the test shuts it down.
  std::thread flood([&] {
    const Bytes block(65536, 'x');
    while (send(server.Client(), block.data(), block.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  ASSERT_TRUE(qvtest::WaitUntil([&] { return device.QueuedInput() > 0; }));
  auto purging = std::async(std::launch::async, [&] { return device.Purge(); });
  const bool ended = purging.wait_for(kStuck) == std::future_status::ready;
  shutdown(server.Client(), SHUT_RDWR);
  flood.join();
  EXPECT_TRUE(ended) << "the purge kept reading as long as data came";
  EXPECT_TRUE(purging.get());
}

TEST(RemoteCongestionTest, ARemoteOpeningKeepsNoFailureOfTheOpeningBeforeAndTellsItsErrno) {
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  SerialDevice device;
  ASSERT_TRUE(device.Open(pty.SlavePath()));
  pty.CloseMaster();
  ASSERT_TRUE(qvtest::WaitUntil([&] {
    std::uint8_t byte;
    return device.Read(&byte, 1) < 0;
  }));
  ASSERT_TRUE(device.ReadFailure().Failed());

  ScriptedServer server;
  ASSERT_TRUE(OpenWith(device, server, false));
  EXPECT_FALSE(device.ReadFailure().Failed());
  EXPECT_FALSE(device.Gone());
  server.Reset();
  ASSERT_TRUE(qvtest::WaitUntil([&] {
    std::uint8_t byte;
    return device.Read(&byte, 1) < 0;
  }));
  EXPECT_TRUE(device.Gone());
  EXPECT_STREQ(device.ReadFailure().step, "recv");
  EXPECT_EQ(device.ReadFailure().err, ECONNRESET);
}

TEST(RemoteCongestionTest, ErrorsOfAConnectionThatCannotGoOnAreAGoneDevice) {
  for (const int err : {EIO, ENXIO, ENODEV, EPIPE, ECONNRESET, ECONNABORTED, ETIMEDOUT,
                        EHOSTUNREACH, EHOSTDOWN, ENETUNREACH, ENETDOWN}) {
    EXPECT_TRUE(platform::DeviceGoneError(err)) << err;
  }
  for (const int err : {EAGAIN, EINTR, EINVAL, EACCES}) {
    EXPECT_FALSE(platform::DeviceGoneError(err)) << err;
  }
}

}  // namespace
