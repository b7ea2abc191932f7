// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/assistive_tools.h"

#include <QAccessible>

#include "platform/gui/screen_reader_status.h"

namespace platform {

bool ScreenReaderRunning() {
  static auto* status = new ScreenReaderStatus;  // lives as long as the bus connection
  return status->Running();
}

bool AssistiveToolEnabled() {
  if (!QAccessible::isActive()) return false;
  static const bool alwaysOn = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
  return alwaysOn || ScreenReaderRunning();
}

}  // namespace platform
