// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a port named by a user (a COM name, a device path, a link to the
// device such as /dev/serial/by-id/..., or a serial server's address) is the
// port a window holds.
#include <string>
#include <string_view>

namespace platform {

// True when `given` names the port that is COM<number> at `devicePath`: the
// COM name in any case, or a path to the same device (links followed: the
// same file, or a device node of the same device number), or a server's
// address as it stands.
bool NamesPort(std::string_view given, int number, const std::string& devicePath);

}  // namespace platform
