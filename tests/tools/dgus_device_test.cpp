// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated DGUS screen without its pseudo-terminal: frames in, answers
// out, with frames split across reads, noise around them and frames the
// screen does not take.
#include "tools/device_simulator/dgus_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using devsim::DgusDevice;

// "5A A5 03" to bytes.
std::string Bytes(const std::string& hex) {
  std::string bytes;
  // Each byte takes three characters, two digits and a separator: the 8 characters of "5A A5 03"
  // are read at i = 0, 3 and 6. An empty string gives no bytes.
  for (size_t i = 0; i + 1 < hex.size(); i += 3) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  // Room for a space, two digits and the terminating zero. The loop's unsigned char matters here:
  // a negative char would print as FFFFFFC8 instead of C8 and be cut off.
  char digits[4];
  for (const unsigned char b : bytes) {
    std::snprintf(digits, sizeof digits, "%s%02X", hex.empty() ? "" : " ", b);
    hex += digits;
  }
  return hex;
}

// One call to Receive. The time is a plain number passed along with the bytes, so a case with a
// 500 ms pause does not really wait.
struct Arrival {
  std::string hex;  // bytes as they arrive in one read
  int64_t atMs;
};

// The arrivals go in order to one device, and the answers to all of them are joined, so an empty
// answer means the device stayed silent throughout. The check looks at the device's state
// afterwards, which is how writes are verified.
struct Case {
  const char* name;
  std::vector<Arrival> arrivals;
  const char* answer;  // every answer, as hex, in order
  std::function<void(const DgusDevice&)> check = nullptr;
};

// The third byte counts what follows it: in 5A A5 03 81 00 01 the 03 covers 81 00 01. Command 81
// reads bytes from a one-byte address, 83 reads two-byte words from a two-byte address, so a count
// of 02 brings four data bytes. The last case asks for 7E, or 126 words: 252 data bytes plus 4 for
// command, address and count make 256, one more than a length byte holds.
const Case kCases[] = {
    {"version read", {{"5A A5 03 81 00 01", 0}}, "5A A5 04 81 00 01 31"},
    {"page switch, then the page registers read back",
     {{"5A A5 04 80 03 00 05", 0}, {"5A A5 03 81 03 02", 10}},
     "5A A5 05 81 03 02 00 05",
     [](const DgusDevice& d) { EXPECT_EQ(d.Page(), 5); }},
    {"page switch to 258 (both bytes count)",
     {{"5A A5 04 80 03 01 02", 0}},
     "",
     [](const DgusDevice& d) { EXPECT_EQ(d.Page(), 258); }},
    {"clear curve is a register write",
     {{"5A A5 03 80 EB 55", 0}},
     "",
     [](const DgusDevice& d) { EXPECT_EQ(d.Register(0xEB), 0x55); }},
    {"variable write, then read back",
     {{"5A A5 07 82 10 00 00 64 00 C8", 0}, {"5A A5 04 83 10 00 02", 10}},
     "5A A5 08 83 10 00 02 00 64 00 C8",
     [](const DgusDevice& d) { EXPECT_EQ(d.Variable(0x1001), 0x00C8); }},
    {"variable write at the last address",
     {{"5A A5 05 82 FF FF 12 34", 0}},
     "",
     [](const DgusDevice& d) { EXPECT_EQ(d.Variable(0xFFFF), 0x1234); }},
    {"a frame split across reads is answered once whole",
     {{"5A", 0}, {"A5 03 81", 5}, {"00 01", 10}},
     "5A A5 04 81 00 01 31"},
    {"two frames in one read get two answers",
     {{"5A A5 03 81 00 01 5A A5 03 81 03 02", 0}},
     "5A A5 04 81 00 01 31 5A A5 05 81 03 02 00 00"},
    {"noise before a frame is skipped, a 5A in it too",
     {{"00 FF 5A 13 5A 5A A5 03 81 00 01", 0}},
     "5A A5 04 81 00 01 31"},
    {"an unfinished frame is dropped after a pause",
     {{"5A A5 03 81 00", 0}, {"5A A5 03 81 00 01", 500}},
     "5A A5 04 81 00 01 31"},
    {"a frame of length 0 is skipped", {{"5A A5 00 5A A5 03 81 00 01", 0}}, "5A A5 04 81 00 01 31"},
    {"unknown command ignored, the next frame answered",
     {{"5A A5 03 84 00 01 5A A5 03 81 00 01", 0}},
     "5A A5 04 81 00 01 31"},
    {"the version register cannot be written",
     {{"5A A5 04 80 00 99 01", 0}, {"5A A5 03 81 00 01", 10}},
     "5A A5 04 81 00 01 31",
     [](const DgusDevice& d) { EXPECT_EQ(d.Register(1), 0); }},
    {"a frame without the header is no frame", {{"03 81 00 01", 0}}, ""},
    {"register read with a byte too many", {{"5A A5 04 81 00 01 00", 0}}, ""},
    {"register read past the last register", {{"5A A5 03 81 FF 02", 0}}, ""},
    {"register read of no bytes", {{"5A A5 03 81 00 00", 0}}, ""},
    {"variable write with half a word", {{"5A A5 04 82 10 00 01", 0}}, ""},
    {"variable read past the last address", {{"5A A5 04 83 FF FF 02", 0}}, ""},
    {"variable read whose answer a length byte cannot count", {{"5A A5 04 83 00 00 7E", 0}}, ""},
};

TEST(DgusDeviceTest, AnswersReadsTakesWritesIgnoresTheRest) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new device for each case, so registers, variables and half-received frames do not carry
    // over.
    DgusDevice device;
    std::string answers;
    for (const Arrival& a : c.arrivals) answers += device.Receive(Bytes(a.hex), a.atMs).bytes;
    EXPECT_EQ(Hex(answers), c.answer);
    if (c.check) c.check(device);
  }
}

TEST(DgusDeviceTest, SaysWhatItDidWithEachFrame) {
  DgusDevice device;
  // Both frames arrive in one read, so the notes must keep the frames' order, and the ignored
  // command must leave a note although it gets no answer.
  const auto notes = device.Receive(Bytes("5A A5 04 80 03 00 07 5A A5 03 84 00 01"), 0).notes;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("now on page 7"), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("ignored command 0x84"), std::string::npos) << notes[1];
}

}  // namespace
