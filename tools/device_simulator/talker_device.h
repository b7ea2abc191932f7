// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Talker mode: a line every 200 ms with a running number and a Chinese word,
// in CP936 and ended by CR LF, so the text display, the pairing of
// double-byte characters and the receive log have real text to show.
#include <cstdint>
#include <string>

#include "tools/device_simulator/device_behaviour.h"

namespace devsim {

inline constexpr int kTalkerPeriodMs = 200;

// Line `number` (from 1 on) as the talker sends it, in CP936.
std::string TalkerLine(std::uint32_t number);

class TalkerDevice : public DeviceBehaviour {
 public:
  DeviceOutput Receive(std::string_view, int64_t) override { return {}; }
  int TickPeriodMs() const override { return kTalkerPeriodMs; }
  std::string Tick() override { return TalkerLine(++m_nLines); }

 private:
  std::uint32_t m_nLines = 0;
};

}  // namespace devsim
