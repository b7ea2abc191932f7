// The COM-PORT-OPTION rules: the requests a line gives, their bytes, the
// server's answers read back, and which answer refuses a request.
#include "platform/serial/protocol/rfc2217.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace rfc = platform::rfc2217;
using platform::SerialLineSettings;
using platform::SerialParity;
using platform::SerialSetting;
using Bytes = std::vector<std::uint8_t>;

struct LineCase {
  SerialLineSettings line;
  std::vector<rfc::Request> requests;
};

const LineCase kLines[] = {
    {{115200, 8, SerialParity::kNone, 1}, {{1, 115200}, {2, 8}, {3, 1}, {4, 1}}},
    {{9600, 7, SerialParity::kEven, 2}, {{1, 9600}, {2, 7}, {3, 3}, {4, 2}}},
    {{300, 5, SerialParity::kOdd, 1}, {{1, 300}, {2, 5}, {3, 2}, {4, 1}}},
    {{250000, 6, SerialParity::kMark, 2}, {{1, 250000}, {2, 6}, {3, 4}, {4, 2}}},
    {{1200, 8, SerialParity::kSpace, 1}, {{1, 1200}, {2, 8}, {3, 5}, {4, 1}}},
};

TEST(Rfc2217Test, ALineGivesFourRequestsInOrder) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(testing::Message() << c.line.baudRate);
    EXPECT_EQ(rfc::LineRequests(c.line), c.requests);
  }
}

struct PayloadCase {
  rfc::Request request;
  Bytes payload;
};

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
    answer[0] = static_cast<std::uint8_t>(answer[0] + 100);
    EXPECT_EQ(rfc::ParseAnswer(answer), c.request);
  }
}

TEST(Rfc2217Test, PayloadsThatAreNoAnswerAreNone) {
  const Bytes notAnswers[] = {{}, {101}, {101, 0, 1, 194}, {1, 0, 1, 194, 0}, {100, 5}};
  for (const Bytes& payload : notAnswers) {
    EXPECT_FALSE(rfc::ParseAnswer(payload).has_value()) << payload.size() << " bytes";
  }
}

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
    for (const rfc::Request& answer : c.answers) negotiation.Take(answer);
    EXPECT_EQ(negotiation.Done(), c.done);
    const platform::SerialSettingRefusal refusal = negotiation.Refusal();
    EXPECT_EQ(refusal.setting, c.refused);
    EXPECT_EQ(refusal.answered, c.refused == SerialSetting::kNone ? 0u : c.answered);
  }
}

}  // namespace
