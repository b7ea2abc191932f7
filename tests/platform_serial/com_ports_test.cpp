// COM-port naming against fake sysfs tty folders built in a temporary folder:
// <tmp>/class/tty/<name>/device -> ../../../devices/<...>, as sysfs links them.
#include "platform/com_ports.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::ListSerialPorts;
using platform::SerialPortEntry;

using Listing = std::vector<std::pair<int, std::string>>;  // COM number, device path

Listing NumbersAndPaths(const std::vector<SerialPortEntry>& ports) {
  Listing out;
  for (const SerialPortEntry& p : ports) {
    EXPECT_EQ(p.comName, "COM" + std::to_string(p.number));
    out.emplace_back(p.number, p.devicePath);
  }
  return out;
}

class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv_sysfs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::create_directories(TtyRoot());
  }
  void TearDown() override { fs::remove_all(m_root); }

  std::string TtyRoot() const { return (m_root / "class" / "tty").string(); }

  // A tty without hardware behind it (virtual terminal, pty, console).
  void AddVirtual(const std::string& name) { fs::create_directories(m_root / "class/tty" / name); }

  // A tty whose device folder is <tmp>/devices/<devicePath>.
  void AddDevice(const std::string& name, const std::string& devicePath) {
    const fs::path tty = m_root / "class/tty" / name;
    fs::create_directories(tty);
    fs::create_directories(m_root / "devices" / devicePath);
    fs::create_directory_symlink(fs::path("../../../devices") / devicePath, tty / "device");
  }

  void AddUart(const std::string& name, const char* type) {
    AddDevice(name, "platform/serial8250/" + name);
    if (type != nullptr) Write(m_root / "class/tty" / name / "type", std::string(type) + "\n");
  }

  // A USB device folder with its identity; "" leaves an attribute out.
  void AddUsbDevice(const std::string& usbPath, const std::string& vendor,
                    const std::string& product, const std::string& name) {
    const fs::path dir = m_root / "devices" / usbPath;
    fs::create_directories(dir);
    if (!vendor.empty()) Write(dir / "idVendor", vendor + "\n");
    if (!product.empty()) Write(dir / "idProduct", product + "\n");
    if (!name.empty()) Write(dir / "product", name + "\n");
  }

  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

  fs::path m_root;
};

TEST_F(FakeSysfs, OrdersUsbThenAcmThenOtherThenTtyS) {
  for (const char* name :
       {"ttyS1", "ttyACM0", "ttyUSB1", "ttyUSB0", "ttyAMA0", "ttyUSB10", "ttyUSB2", "ttyACM1"}) {
    AddDevice(name, std::string("bus/") + name);
  }
  for (const char* name : {"tty0", "tty1", "ptmx", "console"}) AddVirtual(name);
  EXPECT_EQ(NumbersAndPaths(ListSerialPorts(TtyRoot(), nullptr)), (Listing{{1, "/dev/ttyUSB0"},
                                                                           {2, "/dev/ttyUSB1"},
                                                                           {3, "/dev/ttyUSB2"},
                                                                           {4, "/dev/ttyUSB10"},
                                                                           {5, "/dev/ttyACM0"},
                                                                           {6, "/dev/ttyACM1"},
                                                                           {7, "/dev/ttyAMA0"},
                                                                           {8, "/dev/ttyS1"}}));
}

TEST_F(FakeSysfs, SkipsTtySWithUnknownUartType) {
  AddUart("ttyS0", "0");
  AddUart("ttyS1", "4");
  AddUart("ttyS2", "0");
  AddUart("ttyS3", nullptr);  // no type attribute: cannot tell, so it is kept
  EXPECT_EQ(NumbersAndPaths(ListSerialPorts(TtyRoot(), nullptr)),
            (Listing{{1, "/dev/ttyS1"}, {2, "/dev/ttyS3"}}));
}

TEST_F(FakeSysfs, ExplicitMapTakesItsNumbersAndDevicesFillTheGaps) {
  AddDevice("ttyUSB0", "bus/ttyUSB0");
  AddDevice("ttyUSB1", "bus/ttyUSB1");
  AddUart("ttyS1", "4");
  EXPECT_EQ(NumbersAndPaths(ListSerialPorts(TtyRoot(), "COM1=/dev/pts/7;com3=/dev/ttyX")),
            (Listing{{1, "/dev/pts/7"},
                     {2, "/dev/ttyUSB0"},
                     {3, "/dev/ttyX"},
                     {4, "/dev/ttyUSB1"},
                     {5, "/dev/ttyS1"}}));
  // A device the map names keeps the map's number and is not listed twice.
  EXPECT_EQ(NumbersAndPaths(ListSerialPorts(TtyRoot(), "COM9=/dev/ttyUSB1")),
            (Listing{{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS1"}, {9, "/dev/ttyUSB1"}}));
}

TEST_F(FakeSysfs, MalformedMapEntriesAreIgnored) {
  const struct {
    const char* map;
    Listing expected;
  } cases[] = {
      {"", {}},
      {";;", {}},
      {"COM1", {}},
      {"COM1=", {}},
      {"=/dev/a", {}},
      {"COM0=/dev/a", {}},
      {"COM256=/dev/a", {}},
      {"COM1000=/dev/a", {}},
      {"COMX=/dev/a", {}},
      {"COM-1=/dev/a", {}},
      {"CON1=/dev/a", {}},
      {"COM1 =/dev/a", {}},
      {"xCOM1=/dev/a", {}},
      {"COM1=/dev/a;COM1=/dev/b", {{1, "/dev/a"}}},  // the first mapping counts
      {"cOm255=/dev/a", {{255, "/dev/a"}}},
      {"COM2=/dev/a b=c ", {{2, "/dev/a b=c "}}},  // the path as it stands
      {"bad;COM5=/dev/e;;COM4=/dev/d;", {{4, "/dev/d"}, {5, "/dev/e"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.map);
    EXPECT_EQ(NumbersAndPaths(ListSerialPorts(TtyRoot(), c.map)), c.expected);
  }
}

TEST_F(FakeSysfs, DescribesUsbDevicesFromTheirUsbFolder) {
  // ttyUSB sits below the USB interface; ttyACM is the interface itself.
  AddUsbDevice("usb1/1-1", "0403", "6001", "FT232R USB UART");
  AddDevice("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0");
  AddUsbDevice("usb1/1-2", "2341", "0043", "");
  AddDevice("ttyACM0", "usb1/1-2/1-2:1.0");
  AddUart("ttyS1", "4");
  const std::vector<SerialPortEntry> ports = ListSerialPorts(TtyRoot(), "COM9=/dev/pts/3");
  ASSERT_EQ(ports.size(), 4u);
  EXPECT_EQ(ports[0].description, "0403:6001 FT232R USB UART");
  EXPECT_EQ(ports[1].description, "2341:0043");
  EXPECT_EQ(ports[2].description, "");
  EXPECT_EQ(ports[3].description, "");
}

TEST_F(FakeSysfs, NumbersEndAtCom255) {
  std::string map;
  for (int n = 1; n <= 254; ++n)
    map += "COM" + std::to_string(n) + "=/dev/m" + std::to_string(n) + ";";
  AddDevice("ttyUSB0", "bus/ttyUSB0");
  AddDevice("ttyUSB1", "bus/ttyUSB1");
  const std::vector<SerialPortEntry> ports = ListSerialPorts(TtyRoot(), map.c_str());
  ASSERT_EQ(ports.size(), 255u);
  EXPECT_EQ(ports.back().comName, "COM255");
  EXPECT_EQ(ports.back().devicePath, "/dev/ttyUSB0");
}

TEST_F(FakeSysfs, MissingTtyFolderLeavesOnlyTheMap) {
  EXPECT_EQ(NumbersAndPaths(ListSerialPorts((m_root / "absent").string(), "COM2=/dev/a")),
            (Listing{{2, "/dev/a"}}));
  EXPECT_TRUE(ListSerialPorts((m_root / "absent").string(), nullptr).empty());
}

TEST(ResolveComDevice, ReadsTheVariableAtEachCall) {
  setenv("QUILVANE_PORTS", "COM200=/dev/pts/99", 1);
  EXPECT_EQ(platform::ResolveComDevice(200), "/dev/pts/99");
  setenv("QUILVANE_PORTS", "COM200=/dev/pts/98", 1);
  EXPECT_EQ(platform::ResolveComDevice(200), "/dev/pts/98");
  EXPECT_EQ(platform::ResolveComDevice(0), "");
  EXPECT_EQ(platform::ResolveComDevice(256), "");
  unsetenv("QUILVANE_PORTS");
  EXPECT_EQ(platform::ResolveComDevice(200), "");
}

}  // namespace
