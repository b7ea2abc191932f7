#pragma once
// The string table and the version text.
#include <string_view>

#include "res/version.h"

namespace res {

// The string with resource id `id`; empty for an id the table lacks.
std::u16string_view LoadResString(int id);

}  // namespace res
