// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet byte rules: a received stream taken apart into data, option
// commands and subnegotiations, whatever the pieces it arrives in; data and
// commands built for sending; and the answers to the peer's option requests.
#include "platform/serial/protocol/telnet_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::telnet::Decoder;
using platform::telnet::Event;
using Bytes = std::vector<std::uint8_t>;
namespace tn = platform::telnet;

// Drives the decoder, the encoders and the option table with literal byte streams and compares
// their output. DecodeCut feeds a stream to one Decoder in pieces and joins the results, so a
// single expectation serves for the whole stream and for its cuts. The encoder round trip goes
// through the same helper, while the option tests call an OptionTable directly and look at the
// bytes it appends and the state it reports.
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240,
                       NOP = 241;

Event Option(std::uint8_t verb, std::uint8_t option) {
  return {Event::Kind::kOption, verb, option, {}};
}
Event Sub(std::uint8_t option, Bytes payload) {
  return {Event::Kind::kSubnegotiation, 0, option, std::move(payload)};
}

// Data and events are gathered apart, so a comparison shows the order within each but not where an
// event stood between data bytes.
struct Decoded {
  Bytes data;
  std::vector<Event> events;
};

// Feeds `stream` in pieces that end at the given cut positions.
Decoded DecodeCut(const Bytes& stream, const std::vector<size_t>& cuts) {
  // One decoder serves all pieces: a command cut between two of them can only be finished from
  // state kept between calls.
  Decoder decoder;
  Decoded out;
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  // The stream's end closes the last piece, so an empty cut list feeds everything in one call.
  // Cuts must ascend and lie within the stream, because each piece starts where the one before
  // ended.
  ends.push_back(stream.size());
  for (size_t end : ends) {
    Bytes piece(stream.begin() + static_cast<long>(from), stream.begin() + static_cast<long>(end));
    // Decode works in place: the data bytes it finds are moved to the front of the piece and their
    // count is returned, so only that many are copied out. For 'a' IAC NOP 'b' that is 2.
    const int data = decoder.Decode(piece.data(), static_cast<int>(piece.size()));
    out.data.insert(out.data.end(), piece.begin(), piece.begin() + data);
    for (Event& e : decoder.TakeEvents()) out.events.push_back(std::move(e));
    from = end;
  }
  return out;
}

struct StreamCase {
  const char* name;
  Bytes stream;
  Bytes data;
  std::vector<Event> events;
};

// In the case with a command inside a subnegotiation, 107 is the payload when IAC WILL arrives.
// That closes the subnegotiation without IAC SE, so its event comes first, then the option's, and
// 'z' is data again.
const StreamCase kStreams[] = {
    {"plain data", {'a', 0, 'b', 254}, {'a', 0, 'b', 254}, {}},
    {"doubled IAC is one 255", {'x', IAC, IAC, 'y', IAC, IAC}, {'x', IAC, 'y', IAC}, {}},
    {"option commands between data",
     {'a', IAC, DO, 44, 'b', IAC, WONT, 1, IAC, WILL, 0, IAC, DONT, 3},
     {'a', 'b'},
     {Option(DO, 44), Option(WONT, 1), Option(WILL, 0), Option(DONT, 3)}},
    {"subnegotiation with a doubled IAC in its payload",
     {'a', IAC, SB, 44, 101, 0, 0, IAC, IAC, 0, IAC, SE, 'b'},
     {'a', 'b'},
     {Sub(44, {101, 0, 0, IAC, 0})}},
    {"empty subnegotiation", {IAC, SB, 44, IAC, SE}, {}, {Sub(44, {})}},
    {"a command inside a subnegotiation ends it and counts",
     {IAC, SB, 44, 107, IAC, WILL, 1, 'z'},
     {'z'},
     {Sub(44, {107}), Option(WILL, 1)}},
    {"NOP and a stray SE carry nothing", {'a', IAC, NOP, 'b', IAC, SE, 'c'}, {'a', 'b', 'c'}, {}},
    {"data that looks like commands inside a subnegotiation stays payload",
     {IAC, SB, 44, WILL, DO, SB, IAC, SE},
     {},
     {Sub(44, {WILL, DO, SB})}},
};

TEST(TelnetDecoderTest, StreamsReadTheSameInWholeAndSplitAtEveryByte) {
  for (const StreamCase& c : kStreams) {
    SCOPED_TRACE(c.name);
    const Decoded whole = DecodeCut(c.stream, {});
    EXPECT_EQ(whole.data, c.data);
    EXPECT_EQ(whole.events, c.events);
    // Cuts at 0 and at the full size would only add an empty piece. In the doubled IAC case, a cut
    // at 2 parts the first pair, so the first IAC must not be given out until the next byte is
    // known.
    for (size_t cut = 1; cut < c.stream.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut);
      const Decoded split = DecodeCut(c.stream, {cut});
      EXPECT_EQ(split.data, c.data);
      EXPECT_EQ(split.events, c.events);
    }
    // One byte per call makes the state last over many calls, where a single cut tests just one
    // break.
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < c.stream.size(); ++cut) everyByte.push_back(cut);
    const Decoded bytewise = DecodeCut(c.stream, everyByte);
    EXPECT_EQ(bytewise.data, c.data);
    EXPECT_EQ(bytewise.events, c.events);
  }
}

TEST(TelnetDecoderTest, AnOverlongSubnegotiationIsCutButReadToItsEnd) {
  Bytes stream = {IAC, SB, 44};
  // The payload runs 40 bytes past the limit.
  for (size_t i = 0; i < tn::kMaxPayload + 40; ++i) stream.push_back(static_cast<std::uint8_t>(i));
  stream.insert(stream.end(), {IAC, SE, 'k'});
  const Decoded out = DecodeCut(stream, {});
  // The surplus bytes must not turn up as data; only what follows IAC SE does. The event is still
  // delivered, with its payload cut to the limit.
  EXPECT_EQ(out.data, Bytes{'k'});
  ASSERT_EQ(out.events.size(), 1u);
  EXPECT_EQ(out.events[0].payload.size(), tn::kMaxPayload);
}

TEST(TelnetEncoderTest, EveryByteValueComesBackThroughTheDecoder) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  Bytes escaped;
  tn::AppendEscaped(escaped, all.data(), static_cast<int>(all.size()));
  EXPECT_EQ(escaped.size(), 257u);  // only 255 doubles
  // The values 0 to 254 take one byte each at indexes 0 to 254, so the doubled 255 fills indexes
  // 255 and 256.
  EXPECT_EQ(escaped[255], IAC);
  EXPECT_EQ(escaped[256], IAC);
  // Both end positions stand for no cut at all. Cut 256 is the one that falls between the two
  // IACs.
  for (size_t cut = 0; cut <= escaped.size(); ++cut) {
    const Decoded out =
        DecodeCut(escaped, cut == 0 || cut == escaped.size() ? std::vector<size_t>{}
                                                             : std::vector<size_t>{cut});
    ASSERT_EQ(out.data, all) << "cut at " << cut;
    EXPECT_TRUE(out.events.empty());
  }
}

TEST(TelnetEncoderTest, CommandsAndSubnegotiationsAreFramed) {
  Bytes out;
  tn::AppendOptionCommand(out, WILL, 44);
  tn::AppendSubnegotiation(out, 44, {1, 0, 0, IAC, 0});
  // The IAC inside the payload is doubled, so five payload bytes take six on the wire; the framing
  // IACs before SB and SE stay single.
  EXPECT_EQ(out, (Bytes{IAC, WILL, 44, IAC, SB, 44, 1, 0, 0, IAC, IAC, 0, IAC, SE}));
}

// The peer's requests against a table that performs BINARY and option 44
// itself and lets the peer perform BINARY: accepted once, refused when not
// supported, and never answered when they change nothing.
struct OptionCase {
  const char* name;
  Bytes ourRequests;  // options we asked for first: WILL for 44, DO for 0
  std::vector<std::pair<std::uint8_t, std::uint8_t>> received;
  Bytes answers;
  // State of option 44 on our side after the last received command.
  bool comPortOn;
  // True only where the peer declines a request of ours; a DONT that we did not provoke leaves it
  // false.
  bool comPortRefused;
};

// In the case switched off after on, DO 44 draws WILL 44 and DONT 44 draws WONT 44. The option
// ends off but not refused, because it had been accepted before.
const OptionCase kOptionCases[] = {
    {"a request we did not make is accepted", {}, {{DO, 44}}, {IAC, WILL, 44}, true, false},
    {"the answer to our own request needs none", {44}, {{DO, 44}}, {}, true, false},
    {"our request refused", {44}, {{DONT, 44}}, {}, false, true},
    {"a repeated request changes nothing", {}, {{DO, 44}, {DO, 44}}, {IAC, WILL, 44}, true, false},
    {"an option we do not perform is refused", {}, {{DO, 24}}, {IAC, WONT, 24}, false, false},
    {"an option the peer may not perform is refused",
     {},
     {{WILL, 1}},
     {IAC, DONT, 1},
     false,
     false},
    {"the peer's BINARY is accepted", {}, {{WILL, 0}}, {IAC, DO, 0}, false, false},
    {"switched off after on, with an answer",
     {},
     {{DO, 44}, {DONT, 44}},
     {IAC, WILL, 44, IAC, WONT, 44},
     false,
     false},
    {"off while off is not answered", {}, {{DONT, 44}, {WONT, 0}}, {}, false, false},
};

TEST(TelnetOptionTableTest, AnswersFollowTheTable) {
  for (const OptionCase& c : kOptionCases) {
    SCOPED_TRACE(c.name);
    // The first list holds the options we perform, the second those the peer may perform.
    tn::OptionTable table({0, 44}, {0});
    // Our own requests go to a separate buffer, so that answers holds nothing but what Receive
    // appended.
    Bytes requests;
    for (std::uint8_t option : c.ourRequests) {
      if (option == 44) table.RequestOurs(option, requests);
      if (option == 0) table.RequestTheirs(option, requests);
    }
    Bytes answers;
    for (const auto& [verb, option] : c.received) table.Receive(verb, option, answers);
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(table.OursOn(44), c.comPortOn);
    EXPECT_EQ(table.OursRefused(44), c.comPortRefused);
  }
}

TEST(TelnetOptionTableTest, ARequestIsSentOnceUntilAnswered) {
  tn::OptionTable table({44}, {0});
  Bytes out;
  table.RequestOurs(44, out);
  // No answer has come yet, so this second request must add no bytes.
  table.RequestOurs(44, out);
  table.RequestTheirs(0, out);
  EXPECT_EQ(out, (Bytes{IAC, WILL, 44, IAC, DO, 0}));
}

}  // namespace
