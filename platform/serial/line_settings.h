// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial line's four settings, the rule of which values are valid, and the
// names the window and the messages give them. Pure: shared by the tty and
// remote backends and the RFC 2217 rules.
#include <cstdint>
#include <string>

namespace platform {

enum class SerialParity { kNone, kOdd, kEven, kMark, kSpace };

// Who holds the sender back: nobody, the far end's CTS (and our RTS says
// when we can take more), or XOFF/XON characters in the data.
enum class SerialFlowControl { kNone, kRtsCts, kXonXoff };

struct SerialLineSettings {
  int baudRate = 9600;  // any positive rate; rates without a classic constant use BOTHER
  int dataBits = 8;     // 5 … 8
  SerialParity parity = SerialParity::kNone;
  int stopBits = 1;  // 1 or 2
  SerialFlowControl flowControl = SerialFlowControl::kNone;
  // Closing the port drops DTR and RTS (HUPCL); false keeps them as they are.
  bool dropLinesOnClose = true;

  bool operator==(const SerialLineSettings&) const = default;
};

// True when every value is one a backend can apply.
bool ValidLineSettings(const SerialLineSettings& settings);

// The rates a user may type beside the listed ones.
inline constexpr int kMinBaudRate = 50;
inline constexpr int kMaxBaudRate = 12000000;

// The frame and flow as a terminal user writes them: "8N1", "7E2 RTS/CTS".
std::string LineFormatText(const SerialLineSettings& settings);
// "RTS/CTS", "XON/XOFF", or "" for none.
const char* FlowControlName(SerialFlowControl flow);
// True when `actual` is more than 2 % away from `asked`: a driver that
// cannot make a rate sets the nearest it can.
bool BaudRateDiffers(int asked, int actual);

// One of the four line settings.
enum class SerialSetting { kNone, kBaudRate, kDataBits, kParity, kStopBits };

// A line setting a serial server did not take: what was asked and what it
// answered, as RFC 2217 codes them (the baud rate and data bits as numbers;
// parity 1 none, 2 odd, 3 even, 4 mark, 5 space; stop bits 1, 2, or 3 for 1.5).
struct SerialSettingRefusal {
  SerialSetting setting = SerialSetting::kNone;
  std::uint32_t asked = 0;
  std::uint32_t answered = 0;
};

// The name of a setting ("baud rate") and one of its values as the window's
// combos show it ("115200", "8", "EVEN", "1.5"; parity and stop bits coded as
// in SerialSettingRefusal).
const char* SerialSettingName(SerialSetting setting);
std::string SerialSettingValueText(SerialSetting setting, std::uint32_t value);

}  // namespace platform
