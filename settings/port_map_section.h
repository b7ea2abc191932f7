// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file's [PORTMAP] section: COM names a desktop user maps by
// hand, to ports on serial servers or to devices ("COM9=rfc2217://lab-pi:7001").
// The program reads it and never writes it.
#include <string>

namespace platform {
class ProfileSnapshot;
}  // namespace platform

namespace settings {

inline constexpr char16_t kPortMapSection[] = u"PORTMAP";

// The section's COM1 … COM255 keys in the form of the QUILVANE_PORTS
// variable ("COM9=rfc2217://lab-pi:7001;COM12=tcp://10.0.0.5:4001"), by COM
// number; empty values and values holding ';' are left out. "" when the file
// or the section is missing.
std::string ReadPortMapSection(const platform::ProfileSnapshot& file);

}  // namespace settings
