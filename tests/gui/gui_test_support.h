// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the GUI tests: the application object, a recorder for
// message boxes, and a pseudo-terminal standing in for a serial device.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/win_types.h"
#include "platform/serial/ports/com_ports.h"

class QApplication;
class QImage;
class QRect;
class QString;

namespace qvtest {

// The one QApplication of the test program, set up as the program sets it up.
// Every call also starts the settings afresh: QUILVANE_SETTINGS_DIR points at
// the test program's own settings folder, emptied now, so a test that calls
// this first starts as the program's first run whatever ran before it.
QApplication& App();

// That folder: made at the first call, removed when the test program ends.
const std::string& SettingsFolder();

// Answers every message box with OK and records its text, for its lifetime.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder();
  const std::vector<platform::CString>& Texts() const { return m_texts; }
  void Clear() { m_texts.clear(); }
  // From now on each box stays open `ms` before it is answered, running the
  // event loop meanwhile as a modal box does (timers tick, the port is read).
  void KeepOpenFor(int ms) { m_openMs = ms; }

 private:
  std::vector<platform::CString> m_texts;
  int m_openMs = 0;
};

// A pseudo-terminal: the test holds the master side as "the device"; the
// program opens the slave side by its path.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return m_slavePath; }
  int Master() const { return m_master; }
  // Writes everything; runs the event loop while the line is full, since
  // the program reads it on the window thread.
  void Write(const std::string& bytes) const;
  void Write(const std::vector<unsigned char>& bytes) const;
  // Bytes the program sent, read until `count` arrived or 5 s passed.
  std::string Read(size_t count) const;

 private:
  int m_master = -1;
  int m_slave = -1;  // kept open so the line stays up between openings
  std::string m_slavePath;
};

// Sets QUILVANE_PORTS to `map` ("COM1=/dev/pts/3;...") or removes it ("").
void SetPortMap(const std::string& map);

std::string ToUtf8(const platform::CString& text);

// The serial ports QUILVANE_PORTS and the settings file's [PORTMAP] map, and
// none of the machine's: what the main window lists when its s_pfnListPorts
// points here.
std::vector<platform::SerialPortEntry> MappedPortsOnly();

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The application display name set of its own, which platforms such as X11
// append to every window title; empty when none is set (the display name
// then follows the application name).
QString OwnApplicationDisplayName();

// The first (or last) pixel column inside `area` of `image` that holds ink:
// a pixel clearly unlike the background, which each pixel row takes from
// its own pixel at the area's right edge (so gradients and highlighted
// rows work). -1 when the area holds no ink.
int FirstInkColumn(const QImage& image, const QRect& area);
int LastInkColumn(const QImage& image, const QRect& area);

// Runs the event loop until `done` holds or `timeoutMs` passed; says which.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace qvtest
