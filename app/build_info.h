// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the About box says about the build: the tool that made the program,
// and the date and time it was built.
#include <string_view>

#include "platform/gui/win_types.h"

namespace app {

// The build's date as the compiler gives it: three-letter English month, the
// day right-aligned in two characters and the four-digit year ("Dec  6 2026").
std::string_view BuildDate();
// The build's time, "hh:mm:ss".
std::string_view BuildTime();

// "Built with GCC 12.2.0 and CMake": the compiler as it names itself.
platform::CString BuildToolPhrase();

// The About box's build line: the tool phrase, ", ", the date, "," and the time.
platform::CString FormatBuildLine(std::string_view date, std::string_view time);

}  // namespace app
