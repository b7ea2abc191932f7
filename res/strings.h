// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The string table and the version text.
#include <string_view>

#include "res/version.h"

namespace res {

// The rights notice's first line (year and holder): the About box shows it
// under the version, the help page after its title.
inline constexpr std::u16string_view kRightsNotice = u"© 2026 Quilvane 开发组";

// The string with resource id `id`; empty for an id the table lacks.
std::u16string_view LoadResString(int id);

}  // namespace res
