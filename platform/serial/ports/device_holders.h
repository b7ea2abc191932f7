// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who stands between the user and a device: the processes that hold it open,
// as /proc tells, and the group that owns it.
#include <string>
#include <vector>

namespace platform {

struct DeviceHolder {
  int pid;
  std::string name;  // the process's command name, from /proc/<pid>/comm
};

// Other processes (this one left out) with a descriptor open on the file that
// `path` names (links followed), by rising pid; empty when /proc tells
// nothing (another user's processes are hidden from a normal user).
std::vector<DeviceHolder> ProcessesHoldingDevice(const std::string& path,
                                                 const std::string& procRoot = "/proc");

// The name of the group that owns `path`; "" when it cannot be told.
std::string DeviceGroupName(const std::string& path);

}  // namespace platform
