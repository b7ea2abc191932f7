// SPDX-License-Identifier: GPL-3.0-or-later
// The block as it goes on the line: the CRC against its published check
// value, the checksum, and the checks that find a damaged block.
#include "transfer/xmodem_frame.h"

#include <gtest/gtest.h>

namespace {

namespace xm = transfer::xmodem;

TEST(XmodemFrameTest, ChecksMatchKnownValues) {
  EXPECT_EQ(xm::Crc16("123456789"), 0x31C3);  // CRC-16/XMODEM's check value
  EXPECT_EQ(xm::Crc16(""), 0);
  EXPECT_EQ(xm::Checksum("123456789"),
            (0x31 + 0x32 + 0x33 + 0x34 + 0x35 + 0x36 + 0x37 + 0x38 + 0x39) & 0xFF);
  EXPECT_EQ(xm::Checksum(std::string(2, '\xFF')), 0xFE);
}

TEST(XmodemFrameTest, AFrameIsWholeUntilAnyPartIsDamaged) {
  for (xm::Check check : {xm::Check::kChecksum, xm::Check::kCrc16}) {
    for (size_t size : {xm::kShortBlock, xm::kLongBlock}) {
      SCOPED_TRACE(std::to_string(size) + (check == xm::Check::kCrc16 ? " CRC" : " checksum"));
      const std::string frame = xm::Frame(0xFE, std::string(size, 'k'), check);
      ASSERT_EQ(frame.size(), xm::FrameSize(size, check));
      EXPECT_EQ(frame[0], size == xm::kLongBlock ? xm::kStx : xm::kSoh);
      EXPECT_EQ(static_cast<uint8_t>(frame[1]), 0xFE);
      EXPECT_EQ(static_cast<uint8_t>(frame[2]), 0x01);
      EXPECT_TRUE(xm::FrameIntact(frame, check));
      for (size_t at : {size_t{1}, size_t{2}, size_t{3}, size / 2, frame.size() - 1}) {
        std::string damaged = frame;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        EXPECT_FALSE(xm::FrameIntact(damaged, check)) << "byte " << at;
      }
    }
  }
}

}  // namespace
