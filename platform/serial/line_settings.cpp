// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/line_settings.h"

#include <cstdlib>

namespace platform {

// Tests only what a frame needs. kMinBaudRate and kMaxBaudRate are not applied here, so a rate of
// 1 passes.
bool ValidLineSettings(const SerialLineSettings& settings) {
  return settings.baudRate > 0 && settings.dataBits >= 5 && settings.dataBits <= 8 &&
         (settings.stopBits == 1 || settings.stopBits == 2);
}

const char* SerialSettingName(SerialSetting setting) {
  switch (setting) {
    case SerialSetting::kBaudRate:
      return "baud rate";
    case SerialSetting::kDataBits:
      return "data bits";
    case SerialSetting::kParity:
      return "parity";
    case SerialSetting::kStopBits:
      return "stop bits";
    case SerialSetting::kNone:
      break;
  }
  return "setting";
}

std::string SerialSettingValueText(SerialSetting setting, std::uint32_t value) {
  static constexpr const char* kParityNames[] = {"NO", "ODD", "EVEN", "MARK", "SPACE"};
  // The codes start at 1 and the table at 0, so 2 gives "ODD". A code outside 1 to 5 falls through
  // and is shown as a plain number.
  if (setting == SerialSetting::kParity && value >= 1 && value <= 5) return kParityNames[value - 1];
  if (setting == SerialSetting::kStopBits && value == 3) return "1.5";
  return std::to_string(value);
}

}  // namespace platform

namespace platform {

const char* FlowControlName(SerialFlowControl flow) {
  switch (flow) {
    case SerialFlowControl::kRtsCts:
      return "RTS/CTS";
    case SerialFlowControl::kXonXoff:
      return "XON/XOFF";
    case SerialFlowControl::kNone:
      break;
  }
  return "";
}

std::string LineFormatText(const SerialLineSettings& settings) {
  // Indexed by the enumerator's value, so the letters must keep the order of SerialParity: 7 data
  // bits, kEven (2) and 2 stop bits give "7E2".
  static constexpr char kParityLetters[] = {'N', 'O', 'E', 'M', 'S'};
  std::string text = std::to_string(settings.dataBits);
  text += kParityLetters[static_cast<int>(settings.parity)];
  text += std::to_string(settings.stopBits);
  if (settings.flowControl != SerialFlowControl::kNone) {
    text += ' ';
    text += FlowControlName(settings.flowControl);
  }
  return text;
}

// Exactly 2 % still passes: for 115200 asked, 117504 is off by 2304 and 2304 * 50 equals 115200,
// while 117505 differs. The arithmetic is in long long so that neither the difference nor the
// product overflows.
bool BaudRateDiffers(int asked, int actual) {
  // 2 % of the rate asked, in integers: |actual - asked| * 50 > asked.
  return static_cast<long long>(std::llabs(static_cast<long long>(actual) - asked)) * 50 > asked;
}

}  // namespace platform
