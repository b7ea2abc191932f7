// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a port a user names is the one a window holds: by COM name, by
// path, through links, and a device node of the same device elsewhere.
#include "platform/serial/ports/port_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/testkit/pty_pair.h"

namespace {

namespace fs = std::filesystem;

class PortIdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv-port-identity-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_TRUE(device.Ok());
    fs::create_directories(dir / "by-id");
    fs::create_symlink(device.SlavePath(), dir / "by-id" / "usb-Espressif-if00");
    fs::create_symlink("by-id/usb-Espressif-if00", dir / "link-to-link");
  }
  void TearDown() override { fs::remove_all(dir); }

  qvtest::PtyPair device;
  qvtest::PtyPair other;
  fs::path dir;
};

TEST_F(PortIdentityTest, MatchesTheHeldPortHoweverItIsNamed) {
  const std::string held = device.SlavePath();
  const std::string link = (dir / "by-id" / "usb-Espressif-if00").string();
  const struct {
    std::string given;
    int number;
    std::string heldPath;
    bool names;
  } cases[] = {
      {"COM3", 3, held, true},
      {"com3", 3, held, true},
      {"COM03", 3, held, true},
      {"COM4", 3, held, false},
      {"COM0", 3, held, false},
      {"", 3, held, false},
      {held, 3, held, true},
      {other.SlavePath(), 3, held, false},
      {link, 3, held, true},
      {(dir / "link-to-link").string(), 3, held, true},
      // The window opened the link; the user names the device itself.
      {held, 3, link, true},
      {"/dev/nonexistent-tty", 3, held, false},
      // A gone device is named by the path it had.
      {"/dev/ttyUSB9", 3, "/dev/ttyUSB9", true},
      {"rfc2217://lab-pi:7001", 9, "rfc2217://lab-pi:7001", true},
      {"rfc2217://lab-pi:7002", 9, "rfc2217://lab-pi:7001", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::NamesPort(c.given, c.number, c.heldPath), c.names)
        << "'" << c.given << "' for COM" << c.number << " at " << c.heldPath;
  }
}

TEST_F(PortIdentityTest, ANodeOfTheSameDeviceElsewhereNamesIt) {
  struct stat device_stat {};
  ASSERT_EQ(stat(device.SlavePath().c_str(), &device_stat), 0);
  const std::string node = (dir / "ttyCopy").string();
  if (mknod(node.c_str(), S_IFCHR | 0600, device_stat.st_rdev) != 0) {
    GTEST_SKIP() << "no mknod here";
  }
  EXPECT_TRUE(platform::NamesPort(node, 3, device.SlavePath()));
  EXPECT_FALSE(platform::NamesPort(node, 3, other.SlavePath()));
}

}  // namespace
