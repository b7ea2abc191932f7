#pragma once
// Whether an assistive tool is in use. Qt makes accessibility active
// whenever it finds the desktop's AT-SPI bus, which on X11 desktops (GNOME,
// KDE, Xfce, MATE) is there with or without a screen reader; the bus's
// status (org.a11y.Status on the session bus) says whether a screen reader,
// or another tool that follows the screen, is enabled.
namespace platform {

// True while Qt's accessibility is active and the AT-SPI status says a
// screen reader or another assistive tool is enabled, or
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set. The status is watched on the
// session bus from the first call on; until it has answered, false. Never
// waits for the bus.
bool AssistiveToolEnabled();

}  // namespace platform
