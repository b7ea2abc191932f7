// COM-port naming against fake sysfs tty folders built in a temporary folder.
#include "platform/serial/ports/com_ports.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/testkit/fake_tty_tree.h"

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
  std::string TtyRoot() const { return m_tree.TtyRoot(); }

  qvtest::FakeTtyTree m_tree;
  const fs::path& m_root = m_tree.Root();
};

TEST_F(FakeSysfs, OrdersUsbThenAcmThenOtherThenTtyS) {
  for (const char* name :
       {"ttyS1", "ttyACM0", "ttyUSB1", "ttyUSB0", "ttyAMA0", "ttyUSB10", "ttyUSB2", "ttyACM1"}) {
    m_tree.AddDevice(name, std::string("bus/") + name);
  }
  for (const char* name : {"tty0", "tty1", "ptmx", "console"}) m_tree.AddVirtual(name);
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
  m_tree.AddUart("ttyS0", "0");
  m_tree.AddUart("ttyS1", "4");
  m_tree.AddUart("ttyS2", "0");
  m_tree.AddUart("ttyS3", nullptr);  // no type attribute: cannot tell, so it is kept
  EXPECT_EQ(NumbersAndPaths(ListSerialPorts(TtyRoot(), nullptr)),
            (Listing{{1, "/dev/ttyS1"}, {2, "/dev/ttyS3"}}));
}

TEST_F(FakeSysfs, ExplicitMapTakesItsNumbersAndDevicesFillTheGaps) {
  m_tree.AddDevice("ttyUSB0", "bus/ttyUSB0");
  m_tree.AddDevice("ttyUSB1", "bus/ttyUSB1");
  m_tree.AddUart("ttyS1", "4");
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
  m_tree.AddUsbDevice("usb1/1-1", "0403", "6001", "FT232R USB UART");
  m_tree.AddDevice("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0");
  m_tree.AddUsbDevice("usb1/1-2", "2341", "0043", "");
  m_tree.AddDevice("ttyACM0", "usb1/1-2/1-2:1.0");
  m_tree.AddUart("ttyS1", "4");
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
  m_tree.AddDevice("ttyUSB0", "bus/ttyUSB0");
  m_tree.AddDevice("ttyUSB1", "bus/ttyUSB1");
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

TEST_F(FakeSysfs, NumbersStayWithTheirDevicesForTheWholeRun) {
  platform::ComNumbering numbering;
  const char* map = nullptr;
  m_tree.AddDevice("ttyUSB1", "bus/ttyUSB1");
  m_tree.AddUart("ttyS1", "4");
  // A USB adapter with a serial number, and one without.
  m_tree.AddUsbDevice("usb1/1-3", "0403", "6001", "FT232R USB UART", "A10K3XYZ");
  m_tree.AddUsbDevice("usb1/1-4", "1a86", "7523", "USB Serial");
  const struct {
    const char* what;
    std::function<void()> change;
    Listing expected;
  } steps[] = {
      {"at start, in the usual order", [] {}, {{1, "/dev/ttyUSB1"}, {2, "/dev/ttyS1"}}},
      {"a new device takes the lowest free number, not its place in the order",
       [&] { m_tree.AddDevice("ttyUSB0", "bus/ttyUSB0"); },
       {{1, "/dev/ttyUSB1"}, {2, "/dev/ttyS1"}, {3, "/dev/ttyUSB0"}}},
      {"a device that goes away keeps its number unused",
       [&] {
         m_tree.RemoveTty("ttyUSB1");
         m_tree.AddDevice("ttyACM0", "bus/ttyACM0");
       },
       {{2, "/dev/ttyS1"}, {3, "/dev/ttyUSB0"}, {4, "/dev/ttyACM0"}}},
      {"and has it again when it is back",
       [&] { m_tree.AddDevice("ttyUSB1", "bus/ttyUSB1"); },
       {{1, "/dev/ttyUSB1"}, {2, "/dev/ttyS1"}, {3, "/dev/ttyUSB0"}, {4, "/dev/ttyACM0"}}},
      {"USB adapters come",
       [&] {
         m_tree.AddDevice("ttyUSB2", "usb1/1-3/1-3:1.0/ttyUSB2");
         m_tree.AddDevice("ttyUSB5", "usb1/1-4/1-4:1.0/ttyUSB5");
       },
       {{1, "/dev/ttyUSB1"},
        {2, "/dev/ttyS1"},
        {3, "/dev/ttyUSB0"},
        {4, "/dev/ttyACM0"},
        {5, "/dev/ttyUSB2"},
        {6, "/dev/ttyUSB5"}}},
      {"the adapter with a serial number keeps its number under another name; the other "
       "one is a new device under another name",
       [&] {
         m_tree.RemoveTty("ttyUSB2");
         m_tree.RemoveTty("ttyUSB5");
         m_tree.AddDevice("ttyUSB3", "usb1/1-3/1-3:1.0/ttyUSB3");
         m_tree.AddDevice("ttyUSB6", "usb1/1-4/1-4:1.0/ttyUSB6");
       },
       {{1, "/dev/ttyUSB1"},
        {2, "/dev/ttyS1"},
        {3, "/dev/ttyUSB0"},
        {4, "/dev/ttyACM0"},
        {5, "/dev/ttyUSB3"},
        {7, "/dev/ttyUSB6"}}},
      {"a number the map takes moves its device to the lowest free number",
       [&] { map = "COM2=/dev/pts/9"; },
       {{1, "/dev/ttyUSB1"},
        {2, "/dev/pts/9"},
        {3, "/dev/ttyUSB0"},
        {4, "/dev/ttyACM0"},
        {5, "/dev/ttyUSB3"},
        {7, "/dev/ttyUSB6"},
        {8, "/dev/ttyS1"}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(NumbersAndPaths(numbering.List({TtyRoot(), "/dev", map})), step.expected);
  }
}

TEST_F(FakeSysfs, UsbIdentityNeedsASerialNumberAndDevicesLiveInTheGivenFolder) {
  m_tree.AddUsbDevice("usb1/1-3", "0403", "6001", "FT232R USB UART", "A10K3XYZ");
  m_tree.AddDevice("ttyUSB0", "usb1/1-3/1-3:1.0/ttyUSB0");
  m_tree.AddUsbDevice("usb1/1-4", "1a86", "7523", "");
  m_tree.AddDevice("ttyUSB1", "usb1/1-4/1-4:1.0/ttyUSB1");
  platform::ComNumbering numbering;
  const std::vector<SerialPortEntry> ports = numbering.List({TtyRoot(), "/tmp/devs", nullptr});
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].devicePath, "/tmp/devs/ttyUSB0");
  EXPECT_EQ(ports[0].usbIdentity, "0403:6001:A10K3XYZ");
  EXPECT_EQ(ports[1].usbIdentity, "");
  EXPECT_EQ(ports[1].description, "1a86:7523");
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
