// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal message box with an OK button (or yes and no), and a hook for tests.
#include <functional>

#include "platform/gui/win_types.h"

namespace platform {

// Shows `text` modally and returns the button pressed: IDOK, or with
// MB_YESNO IDYES or IDNO (closing the box says no).
int AfxMessageBox(const CString& text, UINT nType = MB_OK);

// Tests: when set, AfxMessageBox calls the hook instead of showing a box and
// returns what the hook returns.
using MessageBoxHook = std::function<int(const CString& text, UINT nType)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform
