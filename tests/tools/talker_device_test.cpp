// SPDX-License-Identifier: GPL-3.0-or-later
// The talker's lines: a running number and a Chinese word in CP936, CR LF.
#include "tools/device_simulator/talker_device.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

TEST(TalkerDeviceTest, LinesCountUpAndCarryAChineseWordInCp936) {
  devsim::TalkerDevice talker;
  EXPECT_EQ(talker.TickPeriodMs(), 200);
  const std::string first = talker.Tick();
  // "你好" in CP936 (GBK): C4 E3 BA C3.
  EXPECT_EQ(first, "talker 00001 \xC4\xE3\xBA\xC3\r\n");
  EXPECT_EQ(platform::DecodeAnsi(talker.Tick()), u"talker 00002 温度\r\n");
  for (int i = 3; i < 7; ++i) talker.Tick();
  // The words go round.
  EXPECT_EQ(platform::DecodeAnsi(talker.Tick()), u"talker 00007 你好\r\n");
  EXPECT_TRUE(talker.Receive("ignored", 0).bytes.empty());
}

TEST(TalkerDeviceTest, NumbersWiderThanFiveDigitsAreWrittenWhole) {
  EXPECT_EQ(platform::DecodeAnsi(devsim::TalkerLine(1234567)), u"talker 1234567 你好\r\n");
}

}  // namespace
