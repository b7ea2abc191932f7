// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window receiving from the device simulator in
// talker mode, a port open and about a dozen lines in (default
// docs/talker-session.png): what the README's first command shows.
#include "tests/gui/screenshot_session.h"
#include "tests/testkit/device_simulator_process.h"
#include "tools/device_simulator/talker_device.h"

int main(int argc, char* argv[]) {
  qvtest::DeviceSimulatorProcess talker(QV_DEVSIM_PATH, "talker");
  if (!talker.Running()) return 1;
  qvtest::ScreenshotSession session(talker.SlavePath());
  session.OpenPort();
  const int lines = 12;
  const int lineBytes = static_cast<int>(devsim::TalkerLine(1).size());
  qvtest::WaitUntil([&] { return session.Window().m_nRxCount >= lines * lineBytes; },
                    lines * devsim::kTalkerPeriodMs + 3000);
  return session.Save(argc > 1 ? argv[1] : "docs/talker-session.png") ? 0 : 1;
}
