// A serial device that is a port on a serial server, against a server of the
// tests' own: what goes on the wire, every byte value both ways, the server
// going away, and the failures an opening reports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/serial/serial_device.h"
#include "tests/testkit/fake_rfc2217_server.h"
#include "tests/testkit/ser2net_server.h"
#include "tests/testkit/wait_until.h"

namespace {

using platform::SerialDevice;
using platform::SerialOpenStep;
using platform::SerialParity;
using platform::SerialSetting;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t IAC = 255;

Bytes AllByteValues() {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  return all;
}

// Reads until `count` data bytes came or the device is gone.
Bytes ReadData(SerialDevice& device, size_t count) {
  Bytes got;
  qvtest::WaitUntil([&] {
    std::uint8_t block[512];
    const int n = device.Read(block, sizeof block);
    if (n > 0) got.insert(got.end(), block, block + n);
    return got.size() >= count || n < 0;
  });
  return got;
}

TEST(RemoteSerialDeviceTest, TheLineAndTheModemLinesGoToTheServerAsRequests) {
  qvtest::FakeRfc2217Server server({});
  SerialDevice device;
  ASSERT_TRUE(device.Open(server.Url()));
  ASSERT_TRUE(device.ApplyLineSettings({9600, 7, SerialParity::kEven, 2}));
  EXPECT_TRUE(device.LowerModemLines());
  const std::vector<Bytes> expected = {
      {1, 0, 0, 0x25, 0x80}, {2, 7}, {3, 3}, {4, 2}, {5, 1}, {5, 9}, {5, 12}};
  ASSERT_TRUE(qvtest::WaitUntil([&] { return server.Requests().size() >= expected.size(); }));
  EXPECT_EQ(server.Requests(), expected);
}

TEST(RemoteSerialDeviceTest, EveryByteValuePassesBothWaysWithIacSplitAcrossReads) {
  qvtest::FakeRfc2217Server server({});
  SerialDevice device;
  ASSERT_TRUE(device.Open(server.Url()));
  ASSERT_TRUE(device.ApplyLineSettings({115200, 8, SerialParity::kNone, 1}));
  const Bytes all = AllByteValues();

  EXPECT_EQ(device.Write(all.data(), static_cast<int>(all.size()), -1), 256);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return server.Data().size() >= 256; }));
  EXPECT_EQ(server.Data(), all);

  // The server's data with its IACs doubled, a notification and an option
  // request in between, sent a byte at a time.
  Bytes stream = {IAC, 250, 44, 107, 0x10, IAC, 240};
  for (std::uint8_t b : all) {
    stream.push_back(b);
    if (b == IAC) stream.push_back(IAC);
    if (b == 100) stream.insert(stream.end(), {IAC, 251, 1});
  }
  ASSERT_TRUE(server.SendRaw(stream, 1));
  EXPECT_EQ(ReadData(device, 256), all);
}

TEST(RemoteSerialDeviceTest, AServerThatClosesIsAGoneDeviceAfterItsLastBytes) {
  qvtest::FakeRfc2217Server server({});
  SerialDevice device;
  ASSERT_TRUE(device.Open(server.Url()));
  ASSERT_TRUE(device.ApplyLineSettings({115200, 8, SerialParity::kNone, 1}));
  ASSERT_TRUE(server.SendRaw({'b', 'y', 'e'}));
  server.Hangup();
  EXPECT_EQ(ReadData(device, 4), (Bytes{'b', 'y', 'e'}));
  EXPECT_TRUE(device.Gone());
  EXPECT_EQ(device.WaitForInput(-1, 0), platform::SerialWaitResult::kInput);  // the end reads
}

struct FailureCase {
  const char* name;
  qvtest::FakeServerBehaviour behaviour;
  bool opens;  // the connection and the option are had; the line is refused
  SerialOpenStep step;
  int err;
  std::string reason;  // DescribeSerialOpenError after "<url>: "
};

const FailureCase kFailures[] = {
    {"a baud rate answered otherwise",
     {true, false, 9600},
     true,
     SerialOpenStep::kLineSettings,
     0,
     "line settings (RFC 2217): the server answered 9600 to baud rate 115200"},
    {"the option refused",
     {false, false, {}},
     false,
     SerialOpenStep::kNegotiate,
     0,
     "RFC 2217 negotiation: the server refuses COM-PORT-OPTION"},
    {"no answer at all (a raw port)",
     {true, true, {}},
     false,
     SerialOpenStep::kNegotiate,
     ETIMEDOUT,
     std::string("RFC 2217 negotiation: ") + std::strerror(ETIMEDOUT)},
};

TEST(RemoteSerialDeviceTest, ServersThatRefuseLeaveThePortClosedWithTheReason) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    qvtest::FakeRfc2217Server server(c.behaviour);
    SerialDevice device;
    EXPECT_EQ(device.Open(server.Url()), c.opens);
    if (c.opens) {
      EXPECT_FALSE(device.ApplyLineSettings({115200, 8, SerialParity::kNone, 1}));
    }
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.LastOpenError().step, c.step);
    EXPECT_EQ(device.LastOpenError().err, c.err);
    EXPECT_EQ(platform::DescribeSerialOpenError(server.Url(), device.LastOpenError()),
              server.Url() + ": " + c.reason);
  }
}

TEST(RemoteSerialDeviceTest, ARefusedSettingSaysWhatWasAskedAndAnswered) {
  qvtest::FakeRfc2217Server server({true, false, 0x0001FFFF});
  SerialDevice device;
  ASSERT_TRUE(device.Open(server.Url()));
  EXPECT_FALSE(device.ApplyLineSettings({57600, 8, SerialParity::kNone, 1}));
  const platform::SerialSettingRefusal refusal = device.LastOpenError().refusal;
  EXPECT_EQ(refusal.setting, SerialSetting::kBaudRate);
  EXPECT_EQ(refusal.asked, 57600u);
  EXPECT_EQ(refusal.answered, 0x0001FFFFu);  // its 255s escaped on the wire
}

TEST(RemoteSerialDeviceTest, NothingListeningIsARefusedConnection) {
  const qvtest::ReservedLocalPort nobody;
  const std::string url = "tcp://127.0.0.1:" + std::to_string(nobody.Port());
  SerialDevice device;
  EXPECT_FALSE(device.Open(url));
  EXPECT_EQ(device.LastOpenError().step, SerialOpenStep::kConnect);
  EXPECT_EQ(device.LastOpenError().err, ECONNREFUSED);
  EXPECT_EQ(device.LastOpenPath(), url);
}

TEST(RemoteSerialDeviceTest, AHostNameIsLookedUpAndItsAddressesTriedInTurn) {
  // localhost may come first as ::1, where nothing listens: 127.0.0.1 is
  // tried next.
  qvtest::FakeRfc2217Server server({});
  SerialDevice device;
  EXPECT_TRUE(device.Open("rfc2217://localhost:" + std::to_string(server.Port())))
      << platform::DescribeSerialOpenError("localhost", device.LastOpenError());
  EXPECT_TRUE(server.Connected());
}

TEST(RemoteSerialDeviceTest, ARawPortPassesBytesAsTheyAre) {
  // The fake server reads IAC IAC as one byte, so a raw client's single
  // 255s show up as lost bytes if it escaped them, and doubled if it did.
  qvtest::FakeRfc2217Server server({});
  SerialDevice device;
  ASSERT_TRUE(device.Open("tcp://127.0.0.1:" + std::to_string(server.Port())));
  EXPECT_TRUE(device.ApplyLineSettings({115200, 8, SerialParity::kNone, 1}));
  EXPECT_FALSE(device.LowerModemLines());
  const Bytes twice = {IAC, IAC, 'a'};
  EXPECT_EQ(device.Write(twice.data(), 3, -1), 3);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return !server.Data().empty(); }));
  EXPECT_EQ(server.Data(), (Bytes{IAC, 'a'}));
  EXPECT_TRUE(server.Requests().empty());
  ASSERT_TRUE(server.SendRaw({IAC, 251, 1}));
  EXPECT_EQ(ReadData(device, 3), (Bytes{IAC, 251, 1}));
}

}  // namespace
