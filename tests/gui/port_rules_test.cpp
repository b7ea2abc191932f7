// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's port-setting tables and its port list texts.
#include <gtest/gtest.h>

#include "app/port_list.h"
#include "app/port_settings.h"
#include "res/resource_ids.h"
#include "res/templates.h"
#include "tests/gui/gui_test_support.h"

namespace {

// Looks the control up by id in the main dialog's template. A miss records a non-fatal failure and
// still returns the first control, because the function must return a reference to something; the
// caller runs on, but the test is already marked failed.
const platform::ControlTemplate& Combo(int id) {
  for (const platform::ControlTemplate& control : res::kMainDialogTemplate.controls) {
    if (control.id == id) return control;
  }
  ADD_FAILURE() << "no control " << id;
  return res::kMainDialogTemplate.controls[0];
}

// What the user sees in an item, as plain text: the template puts a tab
// before every port item after the first.
std::string ItemText(const platform::ControlTemplate& combo, std::size_t row) {
  std::string text = qvtest::ToUtf8(std::u16string(combo.items[row]));
  // One tab at most is taken off, so a second one in an item would stay and fail the comparison.
  if (!text.empty() && text[0] == '\t') text.erase(0, 1);
  return text;
}

// Every item of the real template's combos against the request its row makes.
TEST(PortSettingRows, EveryComboItemIsWhatItsRowRequests) {
  const platform::ControlTemplate& port = Combo(res::IDC_COMBO_PORT);
  // The size is asserted first because the loop follows the template: a shortened list would
  // otherwise pass with fewer rows checked. Row 0 must read "COM1" and row 254 "COM255".
  ASSERT_EQ(port.items.size(), 255u);
  for (std::size_t row = 0; row < port.items.size(); ++row) {
    // The other four arguments stay at row 0, so each loop varies a single setting and looks at
    // its field alone.
    EXPECT_EQ(ItemText(port, row),
              "COM" + std::to_string(app::ReadPortRequest(int(row), 0, 0, 0, 0).portNumber))
        << "port row " << row;
  }
  const platform::ControlTemplate& baud = Combo(res::IDC_COMBO_BAUD);
  ASSERT_EQ(baud.items.size(), 16u);
  for (std::size_t row = 0; row < baud.items.size(); ++row) {
    EXPECT_EQ(ItemText(baud, row),
              std::to_string(app::ReadPortRequest(0, int(row), 0, 0, 0).baudRate))
        << "baud row " << row;
  }
  const platform::ControlTemplate& dataBits = Combo(res::IDC_COMBO_DATABITS);
  ASSERT_EQ(dataBits.items.size(), 4u);
  for (std::size_t row = 0; row < dataBits.items.size(); ++row) {
    EXPECT_EQ(ItemText(dataBits, row),
              std::to_string(app::ReadPortRequest(0, 0, int(row), 0, 0).dataBits))
        << "data bits row " << row;
  }
  const platform::ControlTemplate& stopBits = Combo(res::IDC_COMBO_STOPBITS);
  ASSERT_EQ(stopBits.items.size(), 3u);
  for (std::size_t row = 0; row < stopBits.items.size(); ++row) {
    // The request carries the stop-bits row itself, not a number of bits, so there is no item text
    // to compare here.
    EXPECT_EQ(app::ReadPortRequest(0, 0, 0, int(row), 0).stopBitsIndex, int(row))
        << "stop bits row " << row;
  }
  // Each parity item starts with the letter its row asks for: "NO" 'N', "ODD" 'O', ...
  const platform::ControlTemplate& parity = Combo(res::IDC_COMBO_PARITY);
  ASSERT_EQ(parity.items.size(), 5u);
  for (std::size_t row = 0; row < parity.items.size(); ++row) {
    EXPECT_EQ(ItemText(parity, row)[0], app::ReadPortRequest(0, 0, 0, 0, int(row)).parity)
        << "parity row " << row;
  }
  // The rows the window has always offered, including 43000 and 12800 (not 128000).
  EXPECT_EQ(ItemText(baud, 7), "43000");
  // Fixed texts catch a change made to the template and the request table alike, which the loop
  // above would accept.
  EXPECT_EQ(ItemText(baud, 10), "12800");
  EXPECT_EQ(ItemText(baud, 15), "1382400");
}

// Sets all five rows at once, and the cases include the last row of every combo. For example, rows
// 254, 10, 1, 1, 1 give port 255 (row plus one), 12800 baud, 7 data bits, stop-bits index 1 and
// parity 'O'.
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
  // -1 is the index of a combo with nothing selected; 255 is the first one past the port list,
  // whose last row is 254. Passing the same index five times shows that each setting falls back by
  // itself.
  for (int index : {-1, -7, 255, 1000}) {
    const app::PortRequest got = app::ReadPortRequest(index, index, index, index, index);
    // Plain row-plus-one would give 0 for index -1 and 256 for index 255.
    EXPECT_EQ(got.portNumber, 1) << index;
    EXPECT_EQ(got.baudRate, 1200) << index;
    EXPECT_EQ(got.dataBits, 8) << index;
    EXPECT_EQ(got.stopBitsIndex, 0) << index;
    EXPECT_EQ(got.parity, 'N') << index;
  }
}

TEST(PortListText, HintNamesEachPortAfterThreeSpaces) {
  // The list starts at COM3 to show that names come from the entries and not from their positions.
  const std::vector<platform::SerialPortEntry> two = {{"COM3", 3, "/dev/ttyUSB0", "", ""},
                                                      {"COM4", 4, "/dev/ttyS0", "", ""}};
  EXPECT_EQ(qvtest::ToUtf8(app::FormatPortListHint(two)), "当前系统中有2个串口:   COM3; COM4; ");
  // An empty list still gives the counted form; the window's own text for no ports, checked in the
  // live port list test, is a different one.
  EXPECT_EQ(qvtest::ToUtf8(app::FormatPortListHint({})), "当前系统中有0个串口:   ");
}

// Two spaces separate the fields and a line feed separates the ports, with none after the last.
// COM2 has an empty description, so its line ends at the path without trailing spaces.
TEST(PortListText, ToolTipGivesPathAndDescription) {
  const std::vector<platform::SerialPortEntry> ports = {
      {"COM1", 1, "/dev/ttyUSB0", "0403:6001 FT232R USB UART", ""},
      {"COM2", 2, "/dev/ttyS0", "", ""}};
  EXPECT_EQ(qvtest::ToUtf8(app::FormatPortToolTip(ports)),
            "COM1  /dev/ttyUSB0  0403:6001 FT232R USB UART\nCOM2  /dev/ttyS0");
}

}  // namespace
