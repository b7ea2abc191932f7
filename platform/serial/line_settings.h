#pragma once
// A serial line's four settings, the rule of which values are valid, and the
// names the window and the messages give them. Pure: shared by the tty and
// remote backends and the RFC 2217 rules.
#include <cstdint>
#include <string>

namespace platform {

enum class SerialParity { kNone, kOdd, kEven, kMark, kSpace };

struct SerialLineSettings {
  int baudRate = 9600;  // any positive rate; rates without a classic constant use BOTHER
  int dataBits = 8;     // 5 … 8
  SerialParity parity = SerialParity::kNone;
  int stopBits = 1;  // 1 or 2

  bool operator==(const SerialLineSettings&) const = default;
};

// True when every value is one a backend can apply.
bool ValidLineSettings(const SerialLineSettings& settings);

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
