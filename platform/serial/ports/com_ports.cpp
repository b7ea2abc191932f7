// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/ports/com_ports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/serial/protocol/remote_port_url.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr char kSysfsTtyRoot[] = "/sys/class/tty";
constexpr char kPortsVariable[] = "QUILVANE_PORTS";
// How far up from a tty's device folder the USB device folder (the one with
// idVendor) may be: ttyUSB sits below its interface, ttyACM is the interface.
constexpr int kUsbSearchLevels = 4;

}  // namespace

int ParseComName(std::string_view name) {
  if (name.size() < 4 || name.size() > 6) return 0;
  for (int i = 0; i < 3; ++i) {
    if ((name[i] & ~0x20) != "COM"[i]) return 0;
  }
  int number = 0;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= kMaxComNumber ? number : 0;
}

namespace {

std::string ComName(int number) {
  return "COM" + std::to_string(number);
}

// "scheme://" at the start: an address, not a path.
bool HasScheme(std::string_view value) {
  const size_t end = value.find("://");
  if (end == std::string_view::npos || end == 0) return false;
  return std::all_of(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(end), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
  });
}

// Why an entry of a map cannot name a port; "" when it can.
std::string_view EntryFault(std::string_view entry, int& number, std::string_view& value) {
  const size_t eq = entry.find('=');
  number = ParseComName(entry.substr(0, eq));
  if (number == 0) return "the name is not COM1 … COM255";
  value = eq == std::string_view::npos ? std::string_view() : entry.substr(eq + 1);
  if (value.empty()) return "no device path or address after the name and '='";
  if (IsRemotePortUrl(value)) return RemotePortUrlFault(value);
  if (HasScheme(value)) return "the address is not rfc2217://HOST:PORT or tcp://HOST:PORT";
  return {};
}

// Calls `visit(entry)` for each entry of a map's text, empty ones left out.
template <class Visit>
void ForEachEntry(const char* text, Visit visit) {
  if (text == nullptr) return;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!entry.empty()) visit(entry);
  }
}

std::vector<SerialPortEntry> ParseExplicitMap(const char* text) {
  std::vector<SerialPortEntry> entries;
  ForEachEntry(text, [&](std::string_view entry) {
    int number = 0;
    std::string_view value;
    if (!EntryFault(entry, number, value).empty()) return;
    const bool taken =
        std::any_of(entries.begin(), entries.end(),
                    [number](const SerialPortEntry& e) { return e.number == number; });
    if (taken) return;  // the first mapping of a number counts
    entries.push_back({ComName(number), number, std::string(value), "", ""});
  });
  return entries;
}

// Whether a mapped port is there to be opened: an address always (its
// server answers or not at the opening), a path when something is at it.
bool MappedPortPresent(const SerialPortEntry& port) {
  if (IsRemotePortUrl(port.devicePath)) return true;
  std::error_code ec;
  return fs::exists(port.devicePath, ec);
}

// First line of a small sysfs attribute, without trailing white space; ""
// when it cannot be read.
std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' ||
                           line.back() == '\t')) {
    line.pop_back();
  }
  return line;
}

struct UsbFacts {
  std::string description;  // "vendor:product name"
  std::string identity;     // "vendor:product:serial"; "" without a serial number
};

// What the USB device above a tty tells of itself; empty when there is none.
UsbFacts ReadUsbFacts(const fs::path& ttyFolder) {
  std::error_code ec;
  fs::path folder = fs::canonical(ttyFolder / "device", ec);
  if (ec) return {};
  for (int level = 0; level < kUsbSearchLevels && folder.has_relative_path(); ++level) {
    const std::string vendor = ReadAttribute(folder / "idVendor");
    const std::string product = ReadAttribute(folder / "idProduct");
    if (!vendor.empty() && !product.empty()) {
      const std::string name = ReadAttribute(folder / "product");
      const std::string serial = ReadAttribute(folder / "serial");
      std::string ids = vendor;
      ids.append(":").append(product);
      UsbFacts facts{ids, serial.empty() ? "" : ids};
      if (!name.empty()) facts.description.append(" ").append(name);
      if (!serial.empty()) facts.identity.append(":").append(serial);
      return facts;
    }
    folder = folder.parent_path();
  }
  return {};
}

struct FoundTty {
  int group;           // 0 ttyUSB, 1 ttyACM, 2 other, 3 ttyS
  std::string prefix;  // the name without its trailing digits
  long number;         // the trailing digits; -1 when there are none
  std::string name;
};

FoundTty Classify(const std::string& name) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  FoundTty tty{2, name.substr(0, digits), -1, name};
  if (digits < name.size() && name.size() - digits <= 9)
    tty.number = std::stol(name.substr(digits));
  if (tty.prefix == "ttyUSB") tty.group = 0;
  if (tty.prefix == "ttyACM") tty.group = 1;
  if (tty.prefix == "ttyS") tty.group = 3;
  return tty;
}

std::vector<FoundTty> FindSerialTtys(const fs::path& root) {
  std::vector<FoundTty> found;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path folder = it->path();
    std::error_code linkError;
    // Virtual terminals, ptys and the console have no device behind them.
    if (!fs::exists(fs::symlink_status(folder / "device", linkError))) continue;
    FoundTty tty = Classify(folder.filename().string());
    // 8250 ports exist on most PCs whether or not a UART answers; type 0
    // (PORT_UNKNOWN) means none does.
    if (tty.group == 3 && ReadAttribute(folder / "type") == "0") continue;
    found.push_back(std::move(tty));
  }
  std::sort(found.begin(), found.end(), [](const FoundTty& a, const FoundTty& b) {
    return std::tie(a.group, a.prefix, a.number, a.name) <
           std::tie(b.group, b.prefix, b.number, b.name);
  });
  return found;
}

}  // namespace

std::vector<PortMapFault> PortMapFaults(const char* text) {
  std::vector<PortMapFault> faults;
  ForEachEntry(text, [&](std::string_view entry) {
    int number = 0;
    std::string_view value;
    const std::string_view why = EntryFault(entry, number, value);
    if (!why.empty()) faults.push_back({std::string(entry), std::string(why)});
  });
  return faults;
}

std::vector<SerialPortEntry> MappedPorts(const char* text) {
  return ParseExplicitMap(text);
}

std::vector<SerialPortEntry> ComNumbering::List(const PortSources& sources) {
  const std::vector<SerialPortEntry> mapped = ParseExplicitMap(sources.portsEnv);
  // A mapped number stays the map's while nothing is at its path.
  bool mappedNumber[kMaxComNumber + 1] = {};
  for (const SerialPortEntry& e : mapped) mappedNumber[e.number] = true;
  std::vector<SerialPortEntry> ports;
  std::copy_if(mapped.begin(), mapped.end(), std::back_inserter(ports), MappedPortPresent);
  // A number given before stays reserved for its device, present or not,
  // unless the map has taken it since.
  bool taken[kMaxComNumber + 1] = {};
  for (int n = 1; n <= kMaxComNumber; ++n) taken[n] = mappedNumber[n];
  for (const auto& [key, number] : m_given) taken[number] = true;

  int next = 1;
  for (const FoundTty& tty : FindSerialTtys(sources.sysfsTtyRoot)) {
    const std::string path = (fs::path(sources.deviceFolder) / tty.name).string();
    const bool isMapped =
        std::any_of(mapped.begin(), mapped.end(),
                    [&path](const SerialPortEntry& e) { return e.devicePath == path; });
    if (isMapped) continue;
    const UsbFacts usb = ReadUsbFacts(fs::path(sources.sysfsTtyRoot) / tty.name);
    const std::string key = usb.identity.empty() ? path : "usb " + usb.identity;
    auto given = m_given.find(key);
    if (given != m_given.end() && mappedNumber[given->second]) {
      m_given.erase(given);
      given = m_given.end();
    }
    if (given == m_given.end()) {
      while (next <= kMaxComNumber && taken[next]) ++next;
      if (next > kMaxComNumber) continue;
      taken[next] = true;
      given = m_given.emplace(key, next).first;
    }
    ports.push_back({ComName(given->second), given->second, path, usb.description, usb.identity});
  }
  std::sort(ports.begin(), ports.end(),
            [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.number < b.number; });
  return ports;
}

std::vector<SerialPortEntry> ListSerialPorts(const std::string& sysfsTtyRoot,
                                             const char* portsEnv) {
  ComNumbering fresh;
  return fresh.List({sysfsTtyRoot, "/dev", portsEnv});
}

namespace {

// The window thread lists and opens; the lock only guards against a listing
// or a map set from elsewhere (tests, tools).
std::mutex& MapMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& SettingsMap() {
  static std::string map;
  return map;
}

}  // namespace

void SetSettingsPortMap(std::string map) {
  std::lock_guard<std::mutex> lock(MapMutex());
  SettingsMap() = std::move(map);
}

std::string CombinedPortMap(const char* portsEnv) {
  std::lock_guard<std::mutex> lock(MapMutex());
  // The first mapping of a number counts, so the variable's go first.
  std::string map = portsEnv != nullptr ? portsEnv : "";
  if (!SettingsMap().empty()) map += (map.empty() ? "" : ";") + SettingsMap();
  return map;
}

std::vector<SerialPortEntry> ListSerialPorts() {
  static std::mutex mutex;
  static ComNumbering numbering;
  const std::string map = CombinedPortMap(std::getenv(kPortsVariable));
  std::lock_guard<std::mutex> lock(mutex);
  return numbering.List({kSysfsTtyRoot, "/dev", map.c_str()});
}

bool SerialPortListReadable() {
  std::error_code ec;
  fs::directory_iterator it(kSysfsTtyRoot, ec);
  return !ec;
}

void ReportPortMapFaults() {
  const char* variable = std::getenv(kPortsVariable);
  const struct {
    const char* source;
    std::string text;
  } maps[] = {{"QUILVANE_PORTS", variable != nullptr ? variable : ""},
              {"[PORTMAP]", CombinedPortMap(nullptr)}};
  for (const auto& map : maps) {
    for (const PortMapFault& fault : PortMapFaults(map.text.c_str())) {
      std::fprintf(stderr, "quilvane: %s: \"%s\" is left out: %s\n", map.source,
                   fault.entry.c_str(), fault.why.c_str());
    }
  }
}

std::string ResolveComDevice(int portNumber) {
  if (portNumber < 1 || portNumber > kMaxComNumber) return "";
  // A mapped path resolves whether or not something is at it now: opening
  // it then says what is wrong with it.
  for (const SerialPortEntry& e :
       ParseExplicitMap(CombinedPortMap(std::getenv(kPortsVariable)).c_str())) {
    if (e.number == portNumber) return e.devicePath;
  }
  for (const SerialPortEntry& e : ListSerialPorts()) {
    if (e.number == portNumber) return e.devicePath;
  }
  return "";
}

}  // namespace platform
