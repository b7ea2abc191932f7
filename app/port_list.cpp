// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/port_list.h"

#include "platform/codepage.h"

namespace app {

namespace {

// Port names, paths and sysfs texts are UTF-8.
std::u16string FromUtf8(const std::string& text) {
  return platform::DecodeUtf8(text);
}

}  // namespace

std::u16string FormatPortListHint(const std::vector<platform::SerialPortEntry>& ports) {
  // With no ports the result is still a whole sentence, with a count of 0 and this single space as
  // its list.
  std::u16string list = u" ";
  for (const platform::SerialPortEntry& port : ports) {
    list += FromUtf8(port.comName);
    list += u"; ";
  }
  // Decimal digits are ASCII, so each char widens to one UTF-16 unit without decoding.
  const std::string count = std::to_string(ports.size());
  return u"当前系统中有" + std::u16string(count.begin(), count.end()) + u"个串口:  " + list;
}

std::u16string FormatPortToolTip(const std::vector<platform::SerialPortEntry>& ports) {
  std::u16string tip;
  for (const platform::SerialPortEntry& port : ports) {
    // The break precedes every port but the first, so the tip has no trailing empty line.
    if (!tip.empty()) tip += u"\n";
    tip += FromUtf8(port.comName) + u"  " + FromUtf8(port.devicePath);
    if (!port.description.empty()) tip += u"  " + FromUtf8(port.description);
  }
  return tip;
}

}  // namespace app
