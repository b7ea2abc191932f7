// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// COM-port names on Linux: which device "COMn" stands for, and the list of
// serial ports present (the stand-in for the registry's SERIALCOMM key).
//
// 1. QUILVANE_PORTS maps names explicitly: "COM1=/dev/pts/7;COM7=/dev/ttyUSB0"
//    (';' between entries, COM names in any case, COM1 … COM255, paths as they
//    stand, or the address of a port on another machine: rfc2217://HOST:PORT
//    or tcp://HOST:PORT, see remote_port_url.h). Entries that cannot name a
//    port (a name other than COM1 … COM255, nothing after '=', an address of
//    another scheme or a malformed one) are left out, and said so on
//    standard error at start (ReportPortMapFaults); repeats of a COM number
//    are ignored. A mapped path with nothing at it is not listed (its number
//    stays the map's). The settings file's own map (SetSettingsPortMap)
//    comes after it: the variable wins on a COM number both name.
// 2. Every serial device in the tty class folder that has a `device` link
//    takes the lowest COM number the map leaves free, from COM1 on, in this
//    order: ttyUSB, ttyACM, other names (USB-serial and platform UARTs), ttyS;
//    by name and number within each. A ttyS port whose `type` reads 0 (no
//    UART behind it) is skipped, as is a device the map already names.
//
// Numbers given to found devices are kept for the whole run (ComNumbering):
// a device that goes away keeps its number for when it comes back, and a new
// device takes the lowest number that is neither mapped nor given before.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The highest COM number: names run from COM1 to COM255.
inline constexpr int kMaxComNumber = 255;

struct SerialPortEntry {
  std::string comName;     // "COM3"
  int number;              // 3
  std::string devicePath;  // "/dev/ttyUSB0"
  // For USB devices "vendor:product name" from the USB device's sysfs
  // folder, e.g. "0403:6001 FT232R USB UART"; "" otherwise.
  std::string description;
  // For USB devices with a serial number "vendor:product:serial", which
  // stays the same when the adapter comes back under another tty name; ""
  // otherwise.
  std::string usbIdentity;
};

// Where the ports are looked for.
struct PortSources {
  std::string sysfsTtyRoot = "/sys/class/tty";
  std::string deviceFolder = "/dev";  // found ttys are <deviceFolder>/<name>
  const char* portsEnv = nullptr;     // the map text; nullptr: no map
};

// The numbers given to found devices, kept while the object lives: a USB
// adapter with a serial number by its identity (so it keeps its number under
// another tty name), every other device by its path.
class ComNumbering {
 public:
  // The ports present now, ordered by COM number.
  std::vector<SerialPortEntry> List(const PortSources& sources);

 private:
  std::map<std::string, int> m_given;  // device key -> COM number
};

// An entry of a map that names no port, and why.
struct PortMapFault {
  std::string entry;  // as the map has it: "COM9=tcp://lab-pi:0"
  std::string why;
};
// The entries of a map's text (the variable's form) that name no port.
std::vector<PortMapFault> PortMapFaults(const char* text);
// The entries of a map's text that count, the first of each COM number,
// whether or not something is at their paths now; by order in the text.
std::vector<SerialPortEntry> MappedPorts(const char* text);
// A line on standard error for each entry of QUILVANE_PORTS and of the
// settings file's map that names no port: the entry and why.
void ReportPortMapFaults();

// The map the settings file gives, in the variable's form
// ("COM9=rfc2217://lab-pi:7001;COM10=/dev/ttyUSB3"); "" for none. Set by the
// window as it loads the settings file.
void SetSettingsPortMap(std::string map);
// The map in force: `portsEnv` (the variable's text, nullptr for none)
// followed by the settings file's.
std::string CombinedPortMap(const char* portsEnv);

// The ports present: /sys/class/tty, the QUILVANE_PORTS variable and the
// settings file's map, ordered by COM number, numbered by one ComNumbering
// for the whole process.
std::vector<SerialPortEntry> ListSerialPorts();
// The same from a given tty class folder and map text (nullptr: no map),
// numbered afresh.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& sysfsTtyRoot, const char* portsEnv);
// False when the system's tty class folder cannot be read at all, so that
// no list of ports can be had.
bool SerialPortListReadable();

// "COM7" in any case gives 7; anything but COM1 … COM255 gives 0.
int ParseComName(std::string_view name);

// The device path of "COMn" now; "" when COMn maps to nothing.
std::string ResolveComDevice(int portNumber);

}  // namespace platform
