// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "platform/clock.h"
#include "platform/program_path.h"

namespace {

// Checks the conversion to local time and the paths found from the running program. ClockTest
// fixes the time zone: SetUp saves TZ and replaces it, and TearDown puts it back, so the expected
// hour does not depend on the machine. The path test needs no fixture and takes its folder from
// the program's own path.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    m_hadTz = tz != nullptr;
    // Copied before setenv, which may overwrite the string that getenv points to.
    if (m_hadTz) m_oldTz = tz;
    setenv("TZ", "UTC-8", 1);  // eight hours east of UTC, as in China
    tzset();
  }
  void TearDown() override {
    if (m_hadTz) {
      setenv("TZ", m_oldTz.c_str(), 1);
    } else {
      // A variable that was absent is removed again, since an empty TZ is not the same as none.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool m_hadTz = false;
  std::string m_oldTz;
};

TEST_F(ClockTest, FieldsAreLocalTimeWithFourDigitYearAndMonthFromOne) {
  // 2017-03-05 01:04:07 UTC is 09:04:07 eight hours east.
  const platform::ClockFields f = platform::LocalClockFields(1488675847);
  EXPECT_EQ(f.year, 2017);
  EXPECT_EQ(f.month, 3);
  EXPECT_EQ(f.day, 5);
  EXPECT_EQ(f.hour, 9);
  EXPECT_EQ(f.minute, 4);
  EXPECT_EQ(f.second, 7);
}

TEST_F(ClockTest, TimeThatCannotBeConvertedGivesZerosAndMinusOnes) {
  // As a time, -1 is one second before 1970, but it counts as a failure here; the largest time_t
  // gives a year too big for the tm field.
  for (const std::time_t bad :
       {static_cast<std::time_t>(-1), std::numeric_limits<std::time_t>::max()}) {
    const platform::ClockFields f = platform::LocalClockFields(bad);
    EXPECT_EQ(f.year, 0);
    EXPECT_EQ(f.month, 0);
    EXPECT_EQ(f.day, 0);
    EXPECT_EQ(f.hour, -1);
    EXPECT_EQ(f.minute, -1);
    EXPECT_EQ(f.second, -1);
  }
}

TEST(ProgramPathTest, SettingsFileLiesBesideTheProgramFile) {
  const std::string program = platform::ProgramFilePath();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(platform::FileExists(program));
  EXPECT_EQ(program.substr(program.rfind('/') + 1), "platform_text_test");

  const std::string folder = program.substr(0, program.rfind('/'));
  EXPECT_EQ(platform::SettingsFilePath(), folder + "/Quilvan.ini");
  EXPECT_FALSE(platform::FileExists(folder));  // a folder is no file
}

}  // namespace
