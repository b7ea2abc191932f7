// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: starts the main window modally and ends with it.
#include "platform/gui/win_types.h"

class CQuilvaneApp {
 public:
  // Runs the main window until it closes; FALSE, so that no message loop
  // runs afterwards.
  platform::BOOL InitInstance();
};
