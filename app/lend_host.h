// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the lend service asks of the window that holds a port.
#include <string>

namespace app {

class LendHost {
 public:
  // Closes the port if `port` names the one held (open, or awaited after an
  // unplug) and leaves it alone until reclaimed; true when it did.
  virtual bool ReleasePort(const std::string& port) = 0;
  // Opens a port released before again, with the settings it had; true
  // when it is open again.
  virtual bool ReclaimPort(const std::string& port) = 0;
  // The port open now: "COMn" and its device path; empty when none.
  virtual std::string HeldPortName() const = 0;
  virtual std::string HeldPortDevice() const = 0;

 protected:
  ~LendHost() = default;
};

}  // namespace app
