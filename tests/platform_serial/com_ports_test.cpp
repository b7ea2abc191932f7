// SPDX-License-Identifier: GPL-3.0-or-later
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

// Reduces the entries to pairs a test can compare whole, and checks on the way that comName agrees
// with number, so each test using it covers that too. The check is an EXPECT because gtest's
// ASSERT macros need a function returning void.
Listing NumbersAndPaths(const std::vector<SerialPortEntry>& ports) {
  Listing out;
  for (const SerialPortEntry& p : ports) {
    EXPECT_EQ(p.comName, "COM" + std::to_string(p.number));
    out.emplace_back(p.number, p.devicePath);
  }
  return out;
}

// Each test gets a tree of its own, so no device or node carries over between tests. Devices go
// into the fake sysfs through m_tree; mapped paths that must exist are made with Node(), apart
// from that sysfs.
class FakeSysfs : public ::testing::Test {
 protected:
  std::string TtyRoot() const { return m_tree.TtyRoot(); }
  // A device folder of the test's own, for mapped paths that exist.
  std::string DevFolder() const { return (m_root / "dev").string(); }
  // Makes a node of that name there; its path.
  std::string Node(const std::string& name) const {
    // Succeeds when the folder is already there, so a test may make any number of nodes.
    fs::create_directories(DevFolder());
    const std::string path = DevFolder() + "/" + name;
    // The unnamed stream creates an empty regular file and closes it at once. That is enough for a
    // mapped path, which is listed if something exists there.
    std::ofstream{path};
    return path;
  }
  // `text` with each "@/" standing for the test's device folder.
  std::string InDevFolder(std::string text) const {
    // Only the "@" is replaced and the slash stays, so "COM1=@/a" becomes "COM1=", the folder and
    // "/a". The search resumes at the inserted text, so the loop relies on the folder's own path
    // holding no "@/".
    for (size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at)) {
      text.replace(at, 1, DevFolder());
    }
    return text;
  }

  qvtest::FakeTtyTree m_tree;
  // Refers into m_tree, which must stay declared above it: members are initialised in the order of
  // their declaration.
  const fs::path& m_root = m_tree.Root();
};

TEST_F(FakeSysfs, OrdersUsbThenAcmThenOtherThenTtyS) {
  // Added out of order, so the expected order cannot come from creation. ttyUSB10 beside ttyUSB2
  // tells numeric from alphabetical sorting, which would put 10 first; ttyAMA0 stands for the
  // names that are neither USB, ACM nor ttyS.
  for (const char* name :
       {"ttyS1", "ttyACM0", "ttyUSB1", "ttyUSB0", "ttyAMA0", "ttyUSB10", "ttyUSB2", "ttyACM1"}) {
    m_tree.AddDevice(name, std::string("bus/") + name);
  }
  // Terminals with no device behind them must neither be listed nor use up a number.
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
  // The skipped ports leave no gaps: ttyS1 becomes COM1 and ttyS3 COM2.
  EXPECT_EQ(NumbersAndPaths(ListSerialPorts(TtyRoot(), nullptr)),
            (Listing{{1, "/dev/ttyS1"}, {2, "/dev/ttyS3"}}));
}

TEST_F(FakeSysfs, ExplicitMapTakesItsNumbersAndDevicesFillTheGaps) {
  m_tree.AddDevice("ttyUSB0", "bus/ttyUSB0");
  m_tree.AddDevice("ttyUSB1", "bus/ttyUSB1");
  m_tree.AddUart("ttyS1", "4");
  const std::string pts = Node("pts7");
  const std::string other = Node("ttyX");
  // The map takes 1 and 3, the second in lower case to show that case does not matter. The
  // devices, in their usual order, then fill 2, 4 and 5.
  const std::string map = "COM1=" + pts + ";com3=" + other;
  EXPECT_EQ(
      NumbersAndPaths(ListSerialPorts(TtyRoot(), map.c_str())),
      (Listing{{1, pts}, {2, "/dev/ttyUSB0"}, {3, other}, {4, "/dev/ttyUSB1"}, {5, "/dev/ttyS1"}}));
  // A device the map names keeps the map's number and is not listed twice.
  const std::string usb1 = Node("ttyUSB1");
  // A device counts as mapped when its path equals the map's, so this listing uses the test's
  // folder as the device folder instead of /dev. ttyUSB1 appears only as COM9, and ttyS1 moves up
  // to 2. ttyUSB0 has no node there and is listed all the same, as sysfs reports it.
  const std::string usb1Map = "COM9=" + usb1;
  EXPECT_EQ(
      NumbersAndPaths(platform::ComNumbering().List({TtyRoot(), DevFolder(), usb1Map.c_str()})),
      (Listing{{1, DevFolder() + "/ttyUSB0"}, {2, DevFolder() + "/ttyS1"}, {9, usb1}}));
}

// Entries that name no port are left out, each with the reason standard
// error gives at start; a mapped path with nothing at it is not listed.
TEST_F(FakeSysfs, MapEntriesThatNameNoPortAreLeftOut) {
  // These nodes exist, so an entry refused below is refused for its form and not for a missing
  // path. The last name holds a space, an '=' and a trailing space, to show that only the first
  // '=' splits an entry.
  for (const char* name : {"a", "b", "d", "e", "a b=c "}) Node(name);
  using Faults = std::vector<std::string>;  // "entry: why"
  // The reasons are compared word for word, so a change of wording in the parser has to be made
  // here as well.
  const std::string noName = "the name is not COM1 … COM255";
  const std::string nothing = "no device path or address after the name and '='";
  const std::string noPort = "no port after the host (HOST:PORT)";
  const std::string badPort = "the port is not a number from 1 to 65535";
  const std::string badHost = "the host is no name, IPv4 address or IPv6 address in brackets";
  const std::string otherScheme = "the address is not rfc2217://HOST:PORT or tcp://HOST:PORT";
  // The name is judged before the rest: "bad" has no '=' either, yet its fault is the name, while
  // "COM1" alone lacks a path. A faulty entry does not stop those after it, and a repeated number
  // is dropped without a fault.
  const struct {
    std::string map;
    Listing expected;
    Faults faults;
  } cases[] = {
      {"", {}, {}},
      {";;", {}, {}},
      {"COM1", {}, {"COM1: " + nothing}},
      {"COM1=", {}, {"COM1=: " + nothing}},
      {"=@/a", {}, {"=@/a: " + noName}},
      {"COM0=@/a", {}, {"COM0=@/a: " + noName}},
      {"COM256=@/a", {}, {"COM256=@/a: " + noName}},
      {"COM1000=@/a", {}, {"COM1000=@/a: " + noName}},
      {"COMX=@/a", {}, {"COMX=@/a: " + noName}},
      {"COM-1=@/a", {}, {"COM-1=@/a: " + noName}},
      {"CON1=@/a", {}, {"CON1=@/a: " + noName}},
      {"COM1 =@/a", {}, {"COM1 =@/a: " + noName}},
      {"xCOM1=@/a", {}, {"xCOM1=@/a: " + noName}},
      {"COM1=@/a;COM1=@/b", {{1, "@/a"}}, {}},  // the first mapping counts
      {"cOm255=@/a", {{255, "@/a"}}, {}},
      {"COM2=@/a b=c ", {{2, "@/a b=c "}}, {}},  // the path as it stands
      {"bad;COM5=@/e;;COM4=@/d;", {{4, "@/d"}, {5, "@/e"}}, {"bad: " + noName}},
      // Nothing at the path: not listed, and no fault of the entry.
      {"COM3=@/missing;COM4=@/d", {{4, "@/d"}}, {}},
      // Addresses: listed whether or not a server answers, when well formed.
      {"COM1=tcp://[::1]:17001;COM2=rfc2217://lab-pi:7001/",
       {{1, "tcp://[::1]:17001"}, {2, "rfc2217://lab-pi:7001/"}},
       {}},
      {"COM1=tcp://lab-pi:0", {}, {"COM1=tcp://lab-pi:0: " + badPort}},
      {"COM1=rfc2217://lab-pi:99999", {}, {"COM1=rfc2217://lab-pi:99999: " + badPort}},
      {"COM1=tcp://lab-pi:70x", {}, {"COM1=tcp://lab-pi:70x: " + badPort}},
      {"COM1=tcp://lab-pi", {}, {"COM1=tcp://lab-pi: " + noPort}},
      {"COM1=tcp://lab-pi:", {}, {"COM1=tcp://lab-pi:: " + noPort}},
      {"COM1=tcp://[::1]", {}, {"COM1=tcp://[::1]: " + noPort}},
      {"COM1=rfc2217://[::1:17001", {}, {"COM1=rfc2217://[::1:17001: " + badHost}},
      {"COM1=tcp://lab pi:7001", {}, {"COM1=tcp://lab pi:7001: " + badHost}},
      {"COM1=tcp://:7001", {}, {"COM1=tcp://:7001: " + badHost}},
      {"COM1=ftp://lab-pi:21", {}, {"COM1=ftp://lab-pi:21: " + otherScheme}},
      {"COM1=telnet://lab-pi:23;COM2=@/a",
       {{2, "@/a"}},
       {"COM1=telnet://lab-pi:23: " + otherScheme}},
  };
  for (const auto& c : cases) {
    const std::string map = InDevFolder(c.map);
    SCOPED_TRACE(testing::Message() << map);
    Listing expected = c.expected;
    for (auto& [number, path] : expected) path = InDevFolder(path);
    EXPECT_EQ(NumbersAndPaths(ListSerialPorts(TtyRoot(), map.c_str())), expected);
    Faults faults;
    // Faults are read from the same text as the listing and compared in order. Each quotes its
    // entry as given, with the real folder in it, hence the same replacement in the expected ones.
    for (const platform::PortMapFault& f : platform::PortMapFaults(map.c_str())) {
      faults.push_back(f.entry + ": " + f.why);
    }
    Faults expectedFaults = c.faults;
    for (std::string& f : expectedFaults) f = InDevFolder(f);
    EXPECT_EQ(faults, expectedFaults);
  }
}

TEST_F(FakeSysfs, DescribesUsbDevicesFromTheirUsbFolder) {
  // ttyUSB sits below the USB interface; ttyACM is the interface itself.
  m_tree.AddUsbDevice("usb1/1-1", "0403", "6001", "FT232R USB UART");
  m_tree.AddDevice("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0");
  // With no product text the description is the two IDs alone, without a trailing space.
  m_tree.AddUsbDevice("usb1/1-2", "2341", "0043", "");
  m_tree.AddDevice("ttyACM0", "usb1/1-2/1-2:1.0");
  m_tree.AddUart("ttyS1", "4");
  const std::string map = "COM9=" + Node("pts3");
  const std::vector<SerialPortEntry> ports = ListSerialPorts(TtyRoot(), map.c_str());
  // Stops the test here if the count is off, since the lines below index the vector. The order is
  // ttyUSB0, ttyACM0, ttyS1, then the mapped COM9; the last two have no USB folder to describe
  // them.
  ASSERT_EQ(ports.size(), 4u);
  EXPECT_EQ(ports[0].description, "0403:6001 FT232R USB UART");
  EXPECT_EQ(ports[1].description, "2341:0043");
  EXPECT_EQ(ports[2].description, "");
  EXPECT_EQ(ports[3].description, "");
}

TEST_F(FakeSysfs, NumbersEndAtCom255) {
  std::string map;
  // Takes every number but 255. ttyUSB0 gets that one and ttyUSB1 finds none left, so the listing
  // has 255 entries and not 256. The closing ";" adds only an empty entry, which is ignored.
  for (int n = 1; n <= 254; ++n)
    map += "COM" + std::to_string(n) + "=" + Node("m" + std::to_string(n)) + ";";
  m_tree.AddDevice("ttyUSB0", "bus/ttyUSB0");
  m_tree.AddDevice("ttyUSB1", "bus/ttyUSB1");
  const std::vector<SerialPortEntry> ports = ListSerialPorts(TtyRoot(), map.c_str());
  ASSERT_EQ(ports.size(), 255u);
  EXPECT_EQ(ports.back().comName, "COM255");
  EXPECT_EQ(ports.back().devicePath, "/dev/ttyUSB0");
}

TEST_F(FakeSysfs, MissingTtyFolderLeavesOnlyTheMap) {
  const std::string map = "COM2=" + Node("a");
  EXPECT_EQ(NumbersAndPaths(ListSerialPorts((m_root / "absent").string(), map.c_str())),
            (Listing{{2, DevFolder() + "/a"}}));
  EXPECT_TRUE(ListSerialPorts((m_root / "absent").string(), nullptr).empty());
}

TEST_F(FakeSysfs, NumbersStayWithTheirDevicesForTheWholeRun) {
  // One object serves all the steps, as the remembered numbers live in it. Each step builds on the
  // tree and numbers left by those before, so their order matters.
  platform::ComNumbering numbering;
  const char* map = nullptr;
  // Must outlive the steps: the last one points map into this string's buffer.
  const std::string pts9Map = "COM2=" + Node("pts9");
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
         // COM1 stays held for the absent ttyUSB1, so ttyACM0 gets 4 and not 1.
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
         // Both adapters return in the same USB folders under new names. The serial number ties
         // ttyUSB3 to COM5; without one, COM6 stays with the name ttyUSB5 and ttyUSB6 gets 7. In
         // the last step ttyS1 therefore goes to 8, as 6 is still held.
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
       [&] { map = pts9Map.c_str(); },
       {{1, "/dev/ttyUSB1"},
        {2, DevFolder() + "/pts9"},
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
  // The folder is only put before the device names; the listing does not depend on nodes in it.
  const std::vector<SerialPortEntry> ports = numbering.List({TtyRoot(), "/tmp/devs", nullptr});
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].devicePath, "/tmp/devs/ttyUSB0");
  EXPECT_EQ(ports[0].usbIdentity, "0403:6001:A10K3XYZ");
  // Vendor and product alone give no identity, since two adapters of one model would share it. The
  // description still shows them.
  EXPECT_EQ(ports[1].usbIdentity, "");
  EXPECT_EQ(ports[1].description, "1a86:7523");
}

// A mapped path resolves with nothing at it: the opening says what is wrong.
TEST(ResolveComDevice, ReadsTheVariableAtEachCall) {
  setenv("QUILVANE_PORTS", "COM200=/dev/pts/99", 1);
  EXPECT_EQ(platform::ResolveComDevice(200), "/dev/pts/99");
  // The variable is replaced between two calls for the same number, so a value kept from the first
  // call would show.
  setenv("QUILVANE_PORTS", "COM200=/dev/pts/98", 1);
  EXPECT_EQ(platform::ResolveComDevice(200), "/dev/pts/98");
  // 0 and 256 lie just outside the valid range of 1 to 255 and give an empty path.
  EXPECT_EQ(platform::ResolveComDevice(0), "");
  EXPECT_EQ(platform::ResolveComDevice(256), "");
  // Also keeps the setting from reaching later tests in the same process.
  unsetenv("QUILVANE_PORTS");
  EXPECT_EQ(platform::ResolveComDevice(200), "");
}

}  // namespace
