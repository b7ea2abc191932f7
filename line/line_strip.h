// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line strip along the bottom of the main window, below the window's
// own controls: DTR and RTS toggles, the reset pulse and the break, lamps
// for CTS, DSR, DCD and RI, flow control, a typed baud rate, and the line in
// force as the device has it. The window grows by the strip's height and
// shrinks by it when the strip is hidden, so the controls above keep their
// places. What is set while the port is closed applies at the next opening.
//
// Keyboard: Ctrl+Shift+D toggles DTR, Ctrl+Shift+R RTS, Ctrl+Shift+P sends
// the reset pulse and Ctrl+Shift+B the break, anywhere in the window.
#include <memory>
#include <string>

#include "line/line_strip_host.h"
#include "settings/line_control_keys.h"

class QWidget;

namespace line {

class CLineStrip {
 public:
  // A strip inside `window` (the main window's widget), hidden until Show.
  // `options` (the window's, kept in the settings file) outlive the strip;
  // the strip changes them as the user does and tells the host.
  CLineStrip(QWidget* window, LineStripHost* host, settings::LineControlOptions* options);
  ~CLineStrip();
  CLineStrip(const CLineStrip&) = delete;
  CLineStrip& operator=(const CLineStrip&) = delete;

  // Shows or hides the strip, growing or shrinking the window by its height;
  // returns the change of height. The window's smallest size is the
  // caller's to change first (the window re-applies it at every resize).
  int SetShown(bool shown);
  // The change SetShown(shown) will make.
  int HeightChange(bool shown) const;
  bool Shown() const;
  // The height the strip takes at the bottom of the window (0 when hidden).
  int ReservedHeight() const;
  // Puts the strip along the bottom of the window's client area.
  void Place();

  // The port opened: `lineInForce` is the line as the device has it
  // ("/dev/ttyUSB0 74880 8N1 RTS/CTS").
  void PortOpened(const std::string& lineInForce);
  void PortClosed();
  // The far end's lines; `known` false where the port reports none.
  void ShowModemStatus(bool known, const platform::ModemStatus& status);

  // The typed baud rate when it is one to use (kMinBaudRate … kMaxBaudRate),
  // else 0.
  int CustomBaudRate() const;
  QWidget* Widget() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
};

}  // namespace line
