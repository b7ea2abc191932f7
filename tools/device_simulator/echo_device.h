// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Echo mode: every byte received goes back unchanged.
#include "tools/device_simulator/device_behaviour.h"

namespace devsim {

class EchoDevice : public DeviceBehaviour {
 public:
  DeviceOutput Receive(std::string_view bytes, int64_t) override {
    return {std::string(bytes), {}};
  }
};

}  // namespace devsim
