// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every section of the settings file the program reads, all read at start-up
// from one snapshot of the file, so the file is opened and parsed once:
//
//   section                              field                read by
//   COMCONFIG, COMRXCONFIG, LOGCONFIG,   values               ReadSettings
//   SINGLE_SEND_CONFIG, MUL_SEND_CONFIG,                      (settings_keys.h)
//   MUL_SEND_CONFIG_P00 … _P09,
//   DGUS_SEND_CONFIG
//   PORT_WATCH (ours, never written)     autoReopen           its AUTO_REOPEN, here
//   PORTMAP (ours, never written)        portMap              ReadPortMapSection
//   RECEIVE_VIEW (ours, written once     receiveView,         ReadReceiveViewOptions,
//     an option changed)                 receiveViewStored    ReceiveViewStored
//   LINE_CONTROL (ours, written once     lineControl,         ReadLineControlOptions,
//     a setting changed)                 lineControlStored    LineControlStored
//   PLOT (ours, written once the plot    plot, plotStored     ReadPlotOptions, PlotStored
//     window's state changed)                                 (plot_keys.h)
//   FILE_TRANSFER (ours, written once    transfer,            ReadTransferOptions,
//     a choice changed)                  transferStored       TransferStored
#include <string>

#include "platform/profile.h"
#include "settings/line_control_keys.h"
#include "settings/plot_keys.h"
#include "settings/receive_view_keys.h"
#include "settings/settings_values.h"
#include "settings/transfer_keys.h"

namespace settings {

inline constexpr std::u16string_view kPortWatchSection = u"PORT_WATCH";

struct StartupSettings {
  SettingsValues values;
  // Whether a port whose device went away is opened again when it is back:
  // on unless the user wrote AUTO_REOPEN=0.
  bool autoReopen = true;
  // COM names mapped by hand, in the form of the QUILVANE_PORTS variable.
  std::string portMap;
  ReceiveViewOptions receiveView;
  bool receiveViewStored = false;
  LineControlOptions lineControl;
  bool lineControlStored = false;
  plot::PlotOptions plot;
  bool plotStored = false;
  TransferOptions transfer;
  bool transferStored = false;
};

// Every section above from `file`; a file that is missing or cannot be read
// gives each field its default.
StartupSettings ReadStartupSettings(const platform::ProfileSnapshot& file);

}  // namespace settings
