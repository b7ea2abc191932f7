// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/build_info.h"

#include <string>

namespace app {

namespace {

// The compiler and its version, from the compiler's own macros. Clang also
// defines the GCC macros, so it is asked first.
std::string CompilerName() {
#if defined(__clang__)
  return "Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
         std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#else
  return "a C++20 compiler";
#endif
}

platform::CString FromAscii(std::string_view text) {
  return platform::CString(text.begin(), text.end());
}

}  // namespace

platform::CString BuildToolPhrase() {
  return u"Built with " + FromAscii(CompilerName()) + u" and CMake";
}

platform::CString FormatBuildLine(std::string_view date, std::string_view time) {
  return BuildToolPhrase() + u", " + FromAscii(date) + u"," + FromAscii(time);
}

}  // namespace app
