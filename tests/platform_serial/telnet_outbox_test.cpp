// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet sending side over a sink that takes only part of what it is
// offered: whatever the cuts, the peer decodes exactly the data counted as
// sent, and every command whole, in the order they were sent.
#include "platform/serial/protocol/telnet_outbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/serial/protocol/telnet_codec.h"

namespace {

using platform::telnet::Decoder;
using platform::telnet::Event;
using platform::telnet::Outbox;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t IAC = 255;

// A socket stand-in: takes at most `room` bytes, then nothing until the
// test drains it.
struct FullingSink {
  Bytes wire;
  std::size_t room = 0;

  Outbox::Sink Sink() {
    return [this](const std::uint8_t* bytes, std::size_t size) -> long {
      const std::size_t n = std::min(size, room);
      wire.insert(wire.end(), bytes, bytes + n);
      room -= n;
      return static_cast<long>(n);
    };
  }
};

struct Decoded {
  Bytes data;
  std::vector<Event> events;
};

Decoded Decode(Bytes wire) {
  Decoder decoder;
  const int n = decoder.Decode(wire.data(), static_cast<int>(wire.size()));
  return {Bytes(wire.begin(), wire.begin() + n), decoder.TakeEvents()};
}

TEST(TelnetOutboxTest, ACutAtAnyPlaceLeavesTheStreamInStep) {
  // Data of IACs and of bytes that are Telnet verbs after an IAC (SB, DONT):
  // a lone IAC before them would start a command.
  const Bytes first = {IAC, IAC, 0xFA, IAC, 'a', IAC};
  const Bytes second = {0xFA, 'h', 0xFE, IAC, 'i'};
  const Bytes command = {IAC, 254, 1};  // DONT ECHO, the reader's answer
  for (std::size_t room = 0; room <= 2 * first.size(); ++room) {
    SCOPED_TRACE(room);
    FullingSink sink;
    sink.room = room;
    Outbox outbox(true);
    const int sent = outbox.SendData(first.data(), static_cast<int>(first.size()), sink.Sink());
    ASSERT_GE(sent, 0);
    // The reader answers while the writer waits; then the socket drains.
    ASSERT_TRUE(outbox.SendCommand(command, sink.Sink()));
    sink.room = 1000;
    ASSERT_TRUE(outbox.Flush(sink.Sink()));
    ASSERT_EQ(outbox.SendData(second.data(), static_cast<int>(second.size()), sink.Sink()),
              static_cast<int>(second.size()));
    EXPECT_FALSE(outbox.Owes());

    Bytes expected(first.begin(), first.begin() + sent);
    expected.insert(expected.end(), second.begin(), second.end());
    const Decoded decoded = Decode(sink.wire);
    EXPECT_EQ(decoded.data, expected);
    ASSERT_EQ(decoded.events.size(), 1u);
    EXPECT_EQ(decoded.events[0].verb, 254);
    EXPECT_EQ(decoded.events[0].option, 1);
  }
}

TEST(TelnetOutboxTest, ACommandCutByAFullSocketGoesOutWholeBeforeMoreData) {
  const Bytes command = {IAC, 250, 44, 1, 0, 0, 0x25, 0x80, IAC, 240};
  const Bytes data = {'x', 'y'};
  for (std::size_t room = 0; room < command.size(); ++room) {
    SCOPED_TRACE(room);
    FullingSink sink;
    sink.room = room;
    Outbox outbox(true);
    ASSERT_TRUE(outbox.SendCommand(command, sink.Sink()));
    EXPECT_TRUE(outbox.Owes());
    // Nothing of the data passes the owed rest while the socket is full.
    EXPECT_EQ(outbox.SendData(data.data(), 2, sink.Sink()), 0);
    sink.room = 1000;
    EXPECT_EQ(outbox.SendData(data.data(), 2, sink.Sink()), 2);
    Bytes expected = command;
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(sink.wire, expected);
  }
}

TEST(TelnetOutboxTest, RawDataIsSentAsItIsAndAFailureIsReported) {
  FullingSink sink;
  sink.room = 3;
  Outbox raw(false);
  const Bytes data = {IAC, IAC, 1, 2};
  EXPECT_EQ(raw.SendData(data.data(), 4, sink.Sink()), 3);
  EXPECT_FALSE(raw.Owes());
  EXPECT_EQ(sink.wire, Bytes(data.begin(), data.begin() + 3));

  const Outbox::Sink failing = [](const std::uint8_t*, std::size_t) -> long { return -1; };
  EXPECT_EQ(raw.SendData(data.data(), 4, failing), -1);
  Outbox telnet(true);
  EXPECT_FALSE(telnet.SendCommand({IAC, 253, 0}, failing));
}

}  // namespace
