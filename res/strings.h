#pragma once
// The string table and the version text.
#include <string_view>

namespace res {

// The version text shown in the main window's title, the About box and the
// help page.
inline constexpr std::u16string_view APP_VERSION = u"0.6";

// The string with resource id `id`; empty for an id the table lacks.
std::u16string_view LoadResString(int id);

}  // namespace res
