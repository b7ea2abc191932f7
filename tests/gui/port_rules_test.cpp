// The main window's port-setting tables and its port list texts.
#include <gtest/gtest.h>

#include "app/port_list.h"
#include "app/port_settings.h"
#include "tests/gui/gui_test_support.h"

namespace {

TEST(PortSettingRows, EveryBaudRowIsItsItemText) {
  const int expected[] = {1200,  2400,   4800,  9600,   14400,  19200,  38400,  43000,
                          57600, 115200, 12800, 230400, 256000, 460800, 921600, 1382400};
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(app::ReadPortRequest(0, row, 0, 0, 0).baudRate, expected[row]) << row;
  }
}

TEST(PortSettingRows, RowsBecomeTheRequest) {
  struct Case {
    int port, baud, data, stop, parity;
    app::PortRequest want;
  } const cases[] = {
      {0, 3, 0, 0, 0, {1, 9600, 8, 0, 'N'}},     {254, 10, 1, 1, 1, {255, 12800, 7, 1, 'O'}},
      {9, 7, 2, 2, 2, {10, 43000, 6, 2, 'E'}},   {1, 0, 3, 0, 3, {2, 1200, 5, 0, 'M'}},
      {2, 15, 0, 0, 4, {3, 1382400, 8, 0, 'S'}},
  };
  for (const Case& c : cases) {
    const app::PortRequest got = app::ReadPortRequest(c.port, c.baud, c.data, c.stop, c.parity);
    EXPECT_EQ(got.portNumber, c.want.portNumber);
    EXPECT_EQ(got.baudRate, c.want.baudRate);
    EXPECT_EQ(got.dataBits, c.want.dataBits);
    EXPECT_EQ(got.stopBitsIndex, c.want.stopBitsIndex);
    EXPECT_EQ(got.parity, c.want.parity);
  }
}

TEST(PortSettingRows, AComboWithoutASelectionReadsAsItsFirstRow) {
  for (int index : {-1, -7, 255, 1000}) {
    const app::PortRequest got = app::ReadPortRequest(index, index, index, index, index);
    EXPECT_EQ(got.portNumber, 1) << index;
    EXPECT_EQ(got.baudRate, 1200) << index;
    EXPECT_EQ(got.dataBits, 8) << index;
    EXPECT_EQ(got.stopBitsIndex, 0) << index;
    EXPECT_EQ(got.parity, 'N') << index;
  }
}

TEST(PortListText, HintNamesEachPortAfterThreeSpaces) {
  const std::vector<platform::SerialPortEntry> two = {{"COM3", 3, "/dev/ttyUSB0", ""},
                                                      {"COM4", 4, "/dev/ttyS0", ""}};
  EXPECT_EQ(qvtest::ToUtf8(app::FormatPortListHint(two)), "当前系统中有2个串口:   COM3; COM4; ");
  EXPECT_EQ(qvtest::ToUtf8(app::FormatPortListHint({})), "当前系统中有0个串口:   ");
}

TEST(PortListText, ToolTipGivesPathAndDescription) {
  const std::vector<platform::SerialPortEntry> ports = {
      {"COM1", 1, "/dev/ttyUSB0", "0403:6001 FT232R USB UART"}, {"COM2", 2, "/dev/ttyS0", ""}};
  EXPECT_EQ(qvtest::ToUtf8(app::FormatPortToolTip(ports)),
            "COM1  /dev/ttyUSB0  0403:6001 FT232R USB UART\nCOM2  /dev/ttyS0");
}

}  // namespace
