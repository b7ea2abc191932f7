// SPDX-License-Identifier: GPL-3.0-or-later
// Every section the program reads, taken from one snapshot of the file.
#include "settings/startup_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A whole settings file goes through ReadStartupSettings, and the tests look at what each section
// contributes to the one result. Read writes the text into the fixture's temporary folder and
// takes a snapshot of it, so one test can load several files in turn. The cases are a file with
// all the sections, no file at all, and the spellings of the switch for reopening a port.
class StartupSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv-startup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  settings::StartupSettings Read(const std::string& text) {
    const fs::path path = m_dir / "Quilvan.ini";
    // Opening the stream empties the file, so nothing of an earlier case remains. It is closed
    // again before the snapshot is taken.
    std::ofstream(path, std::ios::binary) << text;
    return settings::ReadStartupSettings(platform::ProfileSnapshot(path.string()));
  }

  fs::path m_dir;
};

TEST_F(StartupSettingsTest, OneFileHoldingEverySectionFillsEveryField) {
  const settings::StartupSettings read = Read(
      "[COMCONFIG]\r\nCOM_BAUDRATE=5\r\n"
      "[MUL_SEND_CONFIG_P03]\r\nSEND_CONTENT07=hello\r\n"
      "[PORT_WATCH]\r\nAUTO_REOPEN=0\r\n"
      "[PORTMAP]\r\nCOM9=tcp://lab:9\r\n"
      "[RECEIVE_VIEW]\r\nHISTORY_LINES=10000\r\nCODE_PAGE=65001\r\n"
      "[PLOT]\r\nOPEN=1\r\nWINDOW_LENGTH=2000\r\n");
  EXPECT_EQ(read.values.baudIndex, 5);
  // P03 and place 07 make command 37.
  EXPECT_EQ(read.values.itemText[37], u"hello");
  EXPECT_FALSE(read.autoReopen);
  EXPECT_EQ(read.portMap, "COM9=tcp://lab:9");
  // The file names no flags for the view, so both are expected as 0.
  const settings::ReceiveViewOptions view{10000, platform::CodePage::kUtf8, 0, 0};
  EXPECT_EQ(read.receiveView, view);
  EXPECT_TRUE(read.receiveViewStored);
  EXPECT_TRUE(read.plot.open);
  EXPECT_EQ(read.plot.windowLength, 2000U);
  EXPECT_TRUE(read.plotStored);
}

TEST_F(StartupSettingsTest, AFileThatIsMissingGivesEveryDefault) {
  const settings::StartupSettings read =
      settings::ReadStartupSettings(platform::ProfileSnapshot((m_dir / "none.ini").string()));
  EXPECT_EQ(read.values, settings::SettingsValues{});
  EXPECT_TRUE(read.autoReopen);
  EXPECT_EQ(read.portMap, "");
  EXPECT_EQ(read.receiveView, settings::ReceiveViewOptions{});
  // Default options alone don't show whether the section was there. This flag does, and it is
  // false without a file.
  EXPECT_FALSE(read.receiveViewStored);
}

TEST_F(StartupSettingsTest, OnlyAZeroSwitchesReopeningOff) {
  // The value is compared as text once blanks and quotes around it are gone: "0" in quotes
  // switches reopening off, but 00 doesn't, although it is zero as a number. Section and key names
  // match in either case.
  const struct Case {
    const char* file;
    bool autoReopen;
  } cases[] = {
      {"", true},
      {"[PORT_WATCH]\r\nAUTO_REOPEN=1\r\n", true},
      {"[PORT_WATCH]\r\nAUTO_REOPEN=\r\n", true},
      {"[PORT_WATCH]\r\nAUTO_REOPEN=00\r\n", true},
      {"[PORT_WATCH]\r\nAUTO_REOPEN=no\r\n", true},
      {"[OTHER]\r\nAUTO_REOPEN=0\r\n", true},
      {"[PORT_WATCH]\r\nAUTO_REOPEN=0\r\n", false},
      {"[port_watch]\r\n auto_reopen = 0 \r\n", false},
      {"[PORT_WATCH]\r\nAUTO_REOPEN=\"0\"\r\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.file).autoReopen, c.autoReopen) << c.file;
  }
}

}  // namespace
