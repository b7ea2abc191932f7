// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DGUS mode: a touch screen on the serial line. Frames are the header 5A A5,
// a length byte counting what follows it, a command and its data:
//   80 RR data...   register write from register RR (a page switch writes
//                   the page number, high byte first, to registers 03 and 04)
//   81 RR NN        register read of NN bytes; answered 5A A5 len 81 RR NN data
//   82 AAAA words   variable write from address AAAA (16-bit words)
//   83 AAAA NN      variable read of NN words; answered 5A A5 len 83 AAAA NN data
// Register 00 holds the screen's version and cannot be written. Anything
// else, malformed or out of range is ignored, as a screen ignores it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/device_simulator/device_behaviour.h"

namespace devsim {

inline constexpr std::uint8_t kDgusVersion = 0x31;
// A frame whose bytes stop coming for this long is dropped unfinished.
inline constexpr int kDgusFrameGapMs = 100;

class DgusDevice : public DeviceBehaviour {
 public:
  DgusDevice();
  DeviceOutput Receive(std::string_view bytes, int64_t nowMs) override;

  int Page() const { return m_registers[kPageHigh] << 8 | m_registers[kPageLow]; }
  std::uint8_t Register(int index) const { return m_registers.at(index); }
  std::uint16_t Variable(std::uint16_t address) const { return m_variables[address]; }

 private:
  static constexpr int kPageHigh = 0x03;
  static constexpr int kPageLow = 0x04;

  // Handles one frame's command and data (what follows the length byte).
  void HandleFrame(const std::string& body, DeviceOutput& out);
  void WriteRegisters(const std::string& body, DeviceOutput& out);
  void ReadRegisters(const std::string& body, DeviceOutput& out);
  void WriteVariables(const std::string& body, DeviceOutput& out);
  void ReadVariables(const std::string& body, DeviceOutput& out);

  std::string m_pending;  // bytes of a frame not yet complete
  int64_t m_lastByteMs = 0;
  std::array<std::uint8_t, 256> m_registers{};
  std::vector<std::uint16_t> m_variables;  // the whole 64 K-word variable space
};

}  // namespace devsim
