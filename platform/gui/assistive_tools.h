// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether an assistive tool is in use. Qt makes accessibility active
// whenever it finds the desktop's AT-SPI bus, which on X11 desktops (GNOME,
// KDE, Xfce, MATE) is there with or without a screen reader; the bus's
// status (org.a11y.Status on the session bus) says whether a screen reader
// runs (ScreenReaderEnabled).
namespace platform {

// True while Qt's accessibility is active and the AT-SPI status says a
// screen reader runs (ScreenReaderRunning), or QT_LINUX_ACCESSIBILITY_ALWAYS_ON
// is set. Never waits for the bus.
bool AssistiveToolEnabled();

// Whether the AT-SPI status says a screen reader runs (ScreenReaderEnabled),
// as last heard: watched on the session bus from the first call on; until
// the bus has answered, false.
bool ScreenReaderRunning();

}  // namespace platform
