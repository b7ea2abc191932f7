// SPDX-License-Identifier: GPL-3.0-or-later
// The COM-PORT-OPTION rules: the requests a line gives, their bytes, the
// server's answers read back, and which answer refuses a request.
#include "platform/serial/protocol/rfc2217.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace rfc = platform::rfc2217;
using platform::SerialLineSettings;
using platform::SerialParity;
using platform::SerialSetting;
using Bytes = std::vector<std::uint8_t>;

// One line and the full list of requests it must give. The lists are compared whole, so a missing,
// extra or reordered request fails.
struct LineCase {
  SerialLineSettings line;
  std::vector<rfc::Request> requests;
};

// Command 1 carries the baud rate, 2 the data bits, 3 the parity and 4 the stop bits. Parity is
// coded none 1, odd 2, even 3, mark 4, space 5, and each row takes a different one.
const LineCase kLines[] = {
    {{115200, 8, SerialParity::kNone, 1}, {{1, 115200}, {2, 8}, {3, 1}, {4, 1}}},
    {{9600, 7, SerialParity::kEven, 2}, {{1, 9600}, {2, 7}, {3, 3}, {4, 2}}},
    {{300, 5, SerialParity::kOdd, 1}, {{1, 300}, {2, 5}, {3, 2}, {4, 1}}},
    {{250000, 6, SerialParity::kMark, 2}, {{1, 250000}, {2, 6}, {3, 4}, {4, 2}}},
    {{1200, 8, SerialParity::kSpace, 1}, {{1, 1200}, {2, 8}, {3, 5}, {4, 1}}},
};

TEST(Rfc2217Test, ALineGivesFourRequestsInOrder) {
  for (const LineCase& c : kLines) {
    // No two rows share a baud rate, so the rate alone tells which row failed.
    SCOPED_TRACE(testing::Message() << c.line.baudRate);
    EXPECT_EQ(rfc::LineRequests(c.line), c.requests);
  }
}

struct PayloadCase {
  rfc::Request request;
  Bytes payload;
};

// A baud rate takes four bytes after the command, highest first: 115200 is 0x0001C200, so 00 01 C2
// 00. The other commands here carry their value in one byte.
const PayloadCase kPayloads[] = {
    {{1, 115200}, {1, 0x00, 0x01, 0xC2, 0x00}},
    {{1, 0x01FF00FF}, {1, 0x01, 0xFF, 0x00, 0xFF}},  // 255s are escaped later, not here
    {{2, 7}, {2, 7}},
    {{3, 3}, {3, 3}},
    {{5, 9}, {5, 9}},
};

TEST(Rfc2217Test, RequestsAndAnswersHaveTheirBytes) {
  for (const PayloadCase& c : kPayloads) {
    SCOPED_TRACE(testing::Message() << int{c.request.command} << " " << c.request.value);
    EXPECT_EQ(rfc::RequestPayload(c.request), c.payload);
    Bytes answer = c.payload;
    // An answer carries the request's command plus 100 and the same value bytes: {101, 0x00, 0x01,
    // 0xC2, 0x00} must read back as {1, 115200}.
    answer[0] = static_cast<std::uint8_t>(answer[0] + 100);
    EXPECT_EQ(rfc::ParseAnswer(answer), c.request);
  }
}

TEST(Rfc2217Test, PayloadsThatAreNoAnswerAreNone) {
  // In turn: nothing, a command without a value, a baud rate one byte short, a command that was
  // not raised by 100, and 100 itself, which would leave command 0.
  const Bytes notAnswers[] = {{}, {101}, {101, 0, 1, 194}, {1, 0, 1, 194, 0}, {100, 5}};
  for (const Bytes& payload : notAnswers) {
    EXPECT_FALSE(rfc::ParseAnswer(payload).has_value()) << payload.size() << " bytes";
  }
}

// What the server answered and what must follow. Done and refused are independent: an answer can
// refuse while others are still awaited, and a full set can hold a refusal. Where refused is
// kNone, the answered column is not used.
struct AnswerCase {
  const char* name;
  std::vector<rfc::Request> answers;
  bool done;
  SerialSetting refused;
  std::uint32_t answered;
};

// Asked: 115200 baud, 7 data bits, even parity, 2 stop bits.
const AnswerCase kAnswers[] = {
    {"all taken", {{1, 115200}, {2, 7}, {3, 3}, {4, 2}}, true, SerialSetting::kNone, 0},
    {"answers in any order", {{4, 2}, {3, 3}, {1, 115200}, {2, 7}}, true, SerialSetting::kNone, 0},
    {"one missing", {{1, 115200}, {2, 7}, {4, 2}}, false, SerialSetting::kNone, 0},
    {"other commands' answers do not count",
     {{5, 1}, {1, 115200}, {2, 7}, {3, 3}},
     false,
     SerialSetting::kNone,
     0},
    {"baud rate refused",
     {{1, 9600}, {2, 7}, {3, 3}, {4, 2}},
     true,
     SerialSetting::kBaudRate,
     9600},
    {"parity refused, seen before the rest came", {{3, 1}}, false, SerialSetting::kParity, 1},
    {"stop size answered as 1.5",
     {{1, 115200}, {2, 7}, {3, 3}, {4, 3}},
     true,
     SerialSetting::kStopBits,
     3},
    {"the first refused in request order", {{4, 1}, {2, 8}}, false, SerialSetting::kDataBits, 8},
};

TEST(Rfc2217Test, NegotiationTellsWhenDoneAndWhatWasRefused) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.name);
    rfc::LineNegotiation negotiation({115200, 7, SerialParity::kEven, 2});
    // The order of arrival must not matter. In the last row the stop bits answer {4, 1} comes
    // before the data bits answer {2, 8}, and both differ from what was asked, yet the data bits
    // are reported, as command 2 precedes 4.
    for (const rfc::Request& answer : c.answers) negotiation.Take(answer);
    EXPECT_EQ(negotiation.Done(), c.done);
    const platform::SerialSettingRefusal refusal = negotiation.Refusal();
    EXPECT_EQ(refusal.setting, c.refused);
    EXPECT_EQ(refusal.answered, c.refused == SerialSetting::kNone ? 0u : c.answered);
  }
}

TEST(Rfc2217Test, LineControlsAndModemStateAsTheServerCodesThem) {
  using Requests = std::vector<rfc::Request>;
  using platform::SerialFlowControl;
  // No flow control is a single request, while the other two kinds give one for each direction,
  // outbound first.
  EXPECT_EQ(rfc::FlowControlRequests(SerialFlowControl::kNone), (Requests{{5, 1}}));
  EXPECT_EQ(rfc::FlowControlRequests(SerialFlowControl::kRtsCts), (Requests{{5, 3}, {5, 16}}));
  EXPECT_EQ(rfc::FlowControlRequests(SerialFlowControl::kXonXoff), (Requests{{5, 2}, {5, 15}}));
  // Both lines are sent every time, DTR before RTS: 8 and 9 turn DTR on and off, 11 and 12 do the
  // same for RTS.
  EXPECT_EQ(rfc::ModemLineRequests({true, false}), (Requests{{5, 8}, {5, 12}}));
  EXPECT_EQ(rfc::ModemLineRequests({false, true}), (Requests{{5, 9}, {5, 11}}));
  // NOTIFY-MODEMSTATE: DCD 0x80, RI 0x40, DSR 0x20, CTS 0x10; the low four
  // bits are deltas and light nothing.
  const struct {
    std::uint8_t state;
    // The flags stand as CTS, DSR, DCD, RI, which is not the order of the bits: 0x80 lights the
    // third and 0x40 the fourth.
    platform::ModemStatus status;
  } states[] = {
      {0x00, {}},
      {0x0F, {}},
      {0x10, {true, false, false, false}},
      {0x20, {false, true, false, false}},
      {0x80, {false, false, true, false}},
      {0x40, {false, false, false, true}},
      {0xF1, {true, true, true, true}},
  };
  for (const auto& s : states) EXPECT_EQ(rfc::ModemStatusOf(s.state), s.status) << int(s.state);
  // A notice arrives as the server's command 107.
  const std::optional<rfc::Request> notice = rfc::ParseAnswer({107, 0x30});
  // Fatal on purpose, as the next check dereferences the optional.
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(*notice, (rfc::Request{rfc::kNotifyModemState, 0x30}));
}

TEST(Rfc2217Test, ControlAnswersPairWithTheOldestRequestOfTheirKind) {
  struct Case {
    const char* name;
    // Values of command 5, in the order they were asked and then answered.
    Bytes asked;
    Bytes answers;
    std::vector<std::string> refusals;
  };
  const Case cases[] = {
      {"every answer as asked", {8, 12, 3, 16}, {8, 12, 3, 16}, {}},
      {"answers in another order than asked", {8, 11}, {11, 8}, {}},
      {"DTR refused", {8, 11}, {9, 11}, {"DTR on, answered DTR off"}},
      {"hardware flow refused both ways",
       {3, 16},
       {1, 14},
       {"RTS/CTS flow control, answered no flow control",
        "inbound RTS/CTS flow control, answered no inbound flow control"}},
      {"the same line asked twice: each answer with its own request",
       {8, 9},
       {8, 8},
       {"DTR off, answered DTR on"}},
      {"answers nobody asked for", {}, {8, 5, 1}, {}},
      // ser2net answers "break off" with "break on"; a break ends anyway.
      {"a break's answers are not held to their requests", {5, 6}, {5, 5}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rfc::ControlRequests requests;
    // Everything is asked before the first answer is given, so several requests wait at once and
    // each answer has to find its own. In the second row, 11 (RTS on) must pass over the waiting 8
    // (DTR on).
    for (const std::uint8_t value : c.asked) requests.Asked(value);
    std::vector<std::string> refusals;
    for (const std::uint8_t answer : c.answers) {
      // An empty result means either that the answer agrees with its request or that no request of
      // its kind was waiting.
      if (const auto refused = requests.Answered(answer)) refusals.push_back(*refused);
    }
    EXPECT_EQ(refusals, c.refusals);
  }
}

TEST(Rfc2217Test, ControlRequestsAServerNeverAnswersStayBounded) {
  rfc::ControlRequests requests;
  for (int i = 0; i < 10000; ++i) requests.Asked(rfc::kControlDtrOn);
  // Only the newest kMaxPending wait: that many answers match, the next none.
  for (std::size_t i = 0; i < rfc::ControlRequests::kMaxPending; ++i) {
    // Each agreeing answer uses up one waiting request.
    EXPECT_FALSE(requests.Answered(rfc::kControlDtrOn).has_value());
  }
  // The answer is the opposite of what was asked: a DTR on still waiting would come back as
  // refused.
  EXPECT_FALSE(requests.Answered(rfc::kControlDtrOff).has_value());  // nothing left to refuse
}

TEST(LineSettingsTextTest, FrameAndFlowAsATerminalUserWritesThem) {
  using platform::SerialFlowControl;
  const struct {
    SerialLineSettings settings;
    const char* text;
  } cases[] = {
      {{}, "8N1"},
      {{9600, 7, SerialParity::kEven, 2}, "7E2"},
      {{9600, 5, SerialParity::kMark, 1, SerialFlowControl::kRtsCts}, "5M1 RTS/CTS"},
      {{9600, 8, SerialParity::kSpace, 1, SerialFlowControl::kXonXoff}, "8S1 XON/XOFF"},
      {{9600, 6, SerialParity::kOdd, 1}, "6O1"},
  };
  // Data bits, parity letter and stop bits, then the flow control after a space if there is one.
  // Default settings must read 8N1.
  for (const auto& c : cases) EXPECT_EQ(platform::LineFormatText(c.settings), c.text);
}

// The limit is a share of the asked rate, and exactly two percent still passes: 250000 allows
// 5000, so 255000 is accepted and 255001 is not. 76800 for 74880 is about 2.6 percent off, 2941176
// for 3000000 just under 2.
TEST(LineSettingsTextTest, ARateMoreThanTwoPercentOffDiffers) {
  const struct {
    int asked, actual;
    bool differs;
  } cases[] = {
      {115200, 115200, false}, {74880, 76800, true},      {250000, 255000, false},
      {250000, 255001, true},  {3000000, 2941176, false}, {50, 52, true},
      {12000000, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::BaudRateDiffers(c.asked, c.actual), c.differs)
        << c.asked << " -> " << c.actual;
  }
}

}  // namespace
