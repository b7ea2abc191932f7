// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A menu as a list of items; the system menu of a dialog is one.
#include <vector>

#include "platform/gui/win_types.h"

namespace platform {

class CMenu {
 public:
  struct Item {
    UINT flags;
    UINT_PTR id;
    CString text;
  };

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const CString& text = {}) {
    m_items.push_back({flags, id, text});
    return TRUE;
  }
  const std::vector<Item>& Items() const { return m_items; }

 private:
  std::vector<Item> m_items;
};

}  // namespace platform
