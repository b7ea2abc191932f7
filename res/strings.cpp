// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/strings.h"

#include "res/resource_ids.h"

namespace res {

namespace {

struct StringRow {
  int id;
  // Views a string literal, so the copy a caller gets stays valid for the whole run.
  std::u16string_view text;
};

// Ids must be unique, as the lookup stops at the first match.
constexpr StringRow kStringTable[] = {
    {IDS_ABOUTBOX, u"关于 Quilvane(&A)..."},
};

}  // namespace

std::u16string_view LoadResString(int id) {
  for (const StringRow& row : kStringTable) {
    if (row.id == id) return row.text;
  }
  return {};
}

}  // namespace res
