// SPDX-License-Identifier: GPL-3.0-or-later
// A serial device that is a port on a serial server, against a server of the
// tests' own: what goes on the wire, every byte value both ways, the server
// going away, and the failures an opening reports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial/serial_device.h"
#include "tests/testkit/fake_rfc2217_server.h"
#include "tests/testkit/pty_pair.h"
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
  EXPECT_TRUE(device.SetModemLines({}));
  const std::vector<Bytes> expected = {
      {1, 0, 0, 0x25, 0x80}, {2, 7}, {3, 3}, {4, 2}, {5, 1}, {5, 9}, {5, 12}};
  ASSERT_TRUE(qvtest::WaitUntil([&] { return server.Requests().size() >= expected.size(); }));
  EXPECT_EQ(server.Requests(), expected);
}

// Records what a line reports; any thread.
class RecordedLineEvents final : public platform::LineEvents {
 public:
  void ModemStatusChanged(const platform::ModemStatus& status) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_status = status;
    ++m_reports;
  }
  void ControlRefused(const std::string& text) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_refusals.push_back(text);
  }
  int Reports() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
  }
  platform::ModemStatus Status() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
  }
  std::vector<std::string> Refusals() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusals;
  }

 private:
  std::mutex m_mutex;
  int m_reports = 0;
  platform::ModemStatus m_status;
  std::vector<std::string> m_refusals;
};

TEST(RemoteSerialDeviceTest, LineControlsGoAsSetControlRequests) {
  struct Case {
    const char* name;
    platform::SerialFlowControl flow;
    std::function<void(SerialDevice&)> act;
    std::vector<Bytes> after;  // the requests after the line's four
  };
  using platform::SerialFlowControl;
  const Case cases[] = {
      {"DTR on, RTS off, in one write",
       SerialFlowControl::kNone,
       [](SerialDevice& d) {
         d.SetModemLines({true, false});
       },
       {{5, 1}, {5, 8}, {5, 12}}},
      {"both on",
       SerialFlowControl::kNone,
       [](SerialDevice& d) {
         d.SetModemLines({true, true});
       },
       {{5, 1}, {5, 8}, {5, 11}}},
      {"break on and off",
       SerialFlowControl::kNone,
       [](SerialDevice& d) { d.SetBreak(true), d.SetBreak(false); },
       {{5, 1}, {5, 5}, {5, 6}}},
      {"RTS/CTS both ways", SerialFlowControl::kRtsCts, [](SerialDevice&) {}, {{5, 3}, {5, 16}}},
      {"XON/XOFF both ways", SerialFlowControl::kXonXoff, [](SerialDevice&) {}, {{5, 2}, {5, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::FakeRfc2217Server server({});
    SerialDevice device;
    ASSERT_TRUE(device.Open(server.Url()));
    platform::SerialLineSettings line;
    line.flowControl = c.flow;
    ASSERT_TRUE(device.ApplyLineSettings(line));
    c.act(device);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return server.Requests().size() >= 4 + c.after.size(); }));
    const std::vector<Bytes> requests = server.Requests();
    EXPECT_EQ(std::vector<Bytes>(requests.begin() + 4, requests.end()), c.after);
    EXPECT_TRUE(device.HasLineControl());
  }
}

TEST(RemoteSerialDeviceTest, ModemStateNoticesAndRefusedControlsReachTheLineEvents) {
  qvtest::FakeServerBehaviour behaviour;
  behaviour.controlAnswer = 9;  // DTR off, whatever was asked
  qvtest::FakeRfc2217Server server(behaviour);
  SerialDevice device;
  RecordedLineEvents events;
  ASSERT_TRUE(device.Open(server.Url()));
  device.WatchLine(&events);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return !server.Requests().empty(); }));
  EXPECT_EQ(server.Requests()[0], (Bytes{11, 0xFF}));  // every modem state notified
  device.SetModemLines({true, false});
  // NOTIFY-MODEMSTATE: CTS and DCD on (0x10 | 0x80), with CTS's delta bit.
  ASSERT_TRUE(server.SendRaw({IAC, 250, 44, 107, 0x91, IAC, 240}));
  std::uint8_t buffer[64];
  ASSERT_TRUE(qvtest::WaitUntil([&] {
    device.Read(buffer, sizeof buffer);
    return events.Reports() > 0 && !events.Refusals().empty();
  }));
  EXPECT_EQ(events.Status(), (platform::ModemStatus{true, false, true, false}));
  // DTR on was answered "off"; RTS off was answered "off" too, which is what
  // was asked.
  EXPECT_EQ(events.Refusals(), (std::vector<std::string>{"DTR on, answered DTR off"}));
}

TEST(RemoteSerialDeviceTest, Ser2NetOnAPtyTakesTheLineControlsAndAnyRate) {
  if (qvtest::Ser2NetServer::ProgramPath().empty()) {
    GTEST_SKIP() << "ser2net is not installed (tools/setup.sh --test installs it)";
  }
  qvtest::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  qvtest::Ser2NetServer server(pty.SlavePath());
  ASSERT_TRUE(server.Start()) << server.Log();
  SerialDevice device;
  RecordedLineEvents events;
  ASSERT_TRUE(device.Open(server.Rfc2217Url()));
  device.WatchLine(&events);
  platform::SerialLineSettings line;
  line.baudRate = 74880;  // no classic rate: the server's driver uses BOTHER too
  ASSERT_TRUE(device.ApplyLineSettings(line))
      << platform::DescribeSerialOpenError("ser2net", device.LastOpenError());
  EXPECT_TRUE(device.SetBreak(true));
  EXPECT_TRUE(device.SetBreak(false));
  EXPECT_TRUE(device.SetModemLines({true, false}));
  // Data still passes after the controls, both ways.
  const Bytes ping = {'p', 'i', 'n', 'g'};
  ASSERT_EQ(device.Write(ping.data(), 4, -1), 4);
  ASSERT_EQ(pty.ReadExactly(4), ping);
  ASSERT_TRUE(pty.Write("pong"));
  EXPECT_EQ(ReadData(device, 4), (Bytes{'p', 'o', 'n', 'g'}));
  // ser2net takes the rate and answers the break; DTR and RTS, which the pty
  // behind it lacks, it leaves unanswered: nothing is told as refused.
  EXPECT_EQ(events.Refusals(), std::vector<std::string>{});
  EXPECT_EQ(device.LineInForce()->baudRate, 74880);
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
     {true, false, 9600, {}},
     true,
     SerialOpenStep::kLineSettings,
     0,
     "line settings (RFC 2217): the server answered 9600 to baud rate 115200"},
    {"the option refused",
     {false, false, {}, {}},
     false,
     SerialOpenStep::kNegotiate,
     0,
     "RFC 2217 negotiation: the server refuses COM-PORT-OPTION"},
    {"no answer at all (a raw port)",
     {true, true, {}, {}},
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
  qvtest::FakeRfc2217Server server({true, false, 0x0001FFFF, {}});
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
  EXPECT_FALSE(device.SetModemLines({}));
  EXPECT_FALSE(device.SetBreak(true));
  EXPECT_FALSE(device.HasLineControl());
  const Bytes twice = {IAC, IAC, 'a'};
  EXPECT_EQ(device.Write(twice.data(), 3, -1), 3);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return !server.Data().empty(); }));
  EXPECT_EQ(server.Data(), (Bytes{IAC, 'a'}));
  EXPECT_TRUE(server.Requests().empty());
  ASSERT_TRUE(server.SendRaw({IAC, 251, 1}));
  EXPECT_EQ(ReadData(device, 3), (Bytes{IAC, 251, 1}));
}

}  // namespace
