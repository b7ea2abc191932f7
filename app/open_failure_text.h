// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of the box a port that cannot be opened shows: "打开串口失败",
// then the device with the system's reason, then the fix where a well-known
// one exists (join a group, close the program that holds the port).
#include <string>
#include <vector>

#include "platform/serial/ports/device_holders.h"
#include "platform/serial/serial_device.h"

namespace app {

// What the system tells of the device beyond the error itself.
struct OpenFailureFacts {
  std::string group;                            // the device's group; "" unknown
  std::vector<platform::DeviceHolder> holders;  // other processes holding it
};

// Asks the system for the facts that `error` calls for.
OpenFailureFacts GatherOpenFailureFacts(const std::string& path,
                                        const platform::SerialOpenError& error);

// The whole box text. `path` is the device tried ("" when COM<portNumber>
// mapped to nothing).
std::u16string FormatOpenFailure(int portNumber, const std::string& path,
                                 const platform::SerialOpenError& error,
                                 const OpenFailureFacts& facts);

}  // namespace app
