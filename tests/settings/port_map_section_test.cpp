// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's [PORTMAP] section read into the map the COM names take,
// and that map under the environment's.
#include "settings/port_map_section.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile.h"
#include "platform/serial/ports/com_ports.h"

namespace {

namespace fs = std::filesystem;

// These tests turn the text of a settings file into the "COMn=target" string and check how that
// string combines with the environment's. SetUp makes a fresh temporary folder, and MapOf writes a
// file there and parses it through a ProfileSnapshot. The second test hands the result to
// SetSettingsPortMap before it asks for the combined map, because that state lives in the platform
// layer and not in the fixture. TearDown therefore clears it along with the folder.
class PortMapSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv-portmap-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    platform::SetSettingsPortMap("");
    fs::remove_all(m_dir);
  }
  // The map a file holding `text` gives.
  std::string MapOf(const std::string& text) {
    const std::string path = (m_dir / "Quilvan.ini").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the snapshot reads it. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    return settings::ReadPortMapSection(platform::ProfileSnapshot(path));
  }

  fs::path m_dir;
};

TEST_F(PortMapSectionTest, TheSectionBecomesAMapByComNumber) {
  const struct Case {
    const char* name;
    std::string file;
    std::string map;
  } cases[] = {
      {"no section", "[COMCONFIG]\r\nPORT=2\r\n", ""},
      {"entries come out by number, names in any case",
       "[portmap]\r\ncom12 = tcp://10.0.0.5:4001\r\nCOM9=rfc2217://lab-pi:7001\r\n",
       "COM9=rfc2217://lab-pi:7001;COM12=tcp://10.0.0.5:4001"},
      {"local devices map too", "[PORTMAP]\r\nCOM3=/dev/ttyUSB3\r\n", "COM3=/dev/ttyUSB3"},
      {"empty values, values with ';' and names outside COM1-COM255 are left out",
       "[PORTMAP]\r\nCOM1=\r\nCOM2=tcp://a:1;COM3=tcp://b:2\r\nCOM0=tcp://c:3\r\n"
       "COM256=tcp://d:4\r\nPORT5=tcp://e:5\r\nCOM255=tcp://f:6\r\n",
       "COM255=tcp://f:6"},
      {"another section's COM keys are not the map",
       "[OTHER]\r\nCOM4=tcp://x:1\r\n[PORTMAP]\r\nCOM5=tcp://y:2\r\n", "COM5=tcp://y:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MapOf(c.file), c.map);
  }
  // A missing file gives the same empty map as a file without the section.
  EXPECT_EQ(
      settings::ReadPortMapSection(platform::ProfileSnapshot((m_dir / "missing.ini").string())),
      "");
}

TEST_F(PortMapSectionTest, TheEnvironmentWinsWhereBothNameACom) {
  platform::SetSettingsPortMap(MapOf("[PORTMAP]\r\nCOM1=tcp://lab:1\r\nCOM9=tcp://lab:9\r\n"));
  // A path with something at it: a mapped path is listed only then.
  const std::string map = platform::CombinedPortMap("COM1=/dev/null");
  std::vector<std::pair<int, std::string>> listed;
  for (const platform::SerialPortEntry& port :
       platform::ListSerialPorts("/nonexistent-sysfs-tty", map.c_str())) {
    listed.emplace_back(port.number, port.devicePath);
  }
  // COM1 is named on both sides and takes the environment's /dev/null, while COM9 is named in the
  // settings alone and keeps its target.
  const std::vector<std::pair<int, std::string>> expected = {{1, "/dev/null"}, {9, "tcp://lab:9"}};
  EXPECT_EQ(listed, expected);
  // With no environment value the settings map comes through unchanged.
  EXPECT_EQ(platform::CombinedPortMap(nullptr), "COM1=tcp://lab:1;COM9=tcp://lab:9");
}

}  // namespace
