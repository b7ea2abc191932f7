// SPDX-License-Identifier: GPL-3.0-or-later
// The build's date and time. The build compiles a fresh copy of this file
// every time (see app/CMakeLists.txt), so these are the time of the build
// that made the program, not of the last change to this file.
#include "app/build_info.h"

namespace app {

std::string_view BuildDate() {
  return __DATE__;
}

std::string_view BuildTime() {
  return __TIME__;
}

}  // namespace app
