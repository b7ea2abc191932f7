// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/startup_settings.h"

#include "settings/port_map_section.h"
#include "settings/settings_file.h"

namespace settings {

namespace {

// Anything but "0" leaves reopening on.
bool ReadAutoReopen(const ProfileReader& read) {
  // Compared as text, not as a number, so "00" also leaves it on. A missing key reads as "1".
  return read(kPortWatchSection, u"AUTO_REOPEN", u"1") != u"0";
}

}  // namespace

StartupSettings ReadStartupSettings(const platform::ProfileSnapshot& file) {
  const ProfileReader read = ReaderOf(file);
  StartupSettings settings;
  settings.values = ReadSettings(read);
  settings.autoReopen = ReadAutoReopen(read);
  // Takes the snapshot itself, so this section does not pass through the reader and its fixed
  // buffer size.
  settings.portMap = ReadPortMapSection(file);
  settings.receiveView = ReadReceiveViewOptions(read);
  // Kept apart from the options, since options equal to their defaults do not tell whether the
  // file holds the section.
  settings.receiveViewStored = ReceiveViewStored(read);
  settings.lineControl = ReadLineControlOptions(read);
  settings.lineControlStored = LineControlStored(read);
  settings.plot = ReadPlotOptions(read);
  settings.plotStored = PlotStored(read);
  settings.transfer = ReadTransferOptions(read);
  settings.transferStored = TransferStored(read);
  return settings;
}

}  // namespace settings
