// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/gui/gui_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/gui_application.h"
#include "platform/gui/message_box.h"
#include "platform/heap_policy.h"

namespace qvtest {

// Holds the process-wide state the GUI tests share, namely one application object, one temporary
// settings folder and two environment variables, together with helpers that drive and inspect the
// window. App() relies on SettingsFolder() and has to run before helpers that need Qt's event
// loop. Tests and window share one thread, so WaitUntil, a stalled Write and a message box held
// open run the event loop themselves instead of merely blocking. Read only polls the descriptor,
// so window work it depends on must already be done.
const std::string& SettingsFolder() {
  // Never destroyed, so the removal at exit can still name it.
  static const std::string* const folder = [] {
    // mkdtemp overwrites the trailing X characters in place, so this must be a writable string,
    // and it holds the real path afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qv_gui_settings_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return new std::string(pattern);
  }();
  // A static initialiser runs once, so the removal is registered a single time however often this
  // function is called.
  static const bool removedAtExit = std::atexit([] { std::filesystem::remove_all(*folder); }) == 0;
  (void)removedAtExit;
  return *folder;
}

QApplication& App() {
  setenv("QUILVANE_SETTINGS_DIR", SettingsFolder().c_str(), 1);
  // Only the entries go; the folder itself stays, so the path just put in the environment remains
  // valid.
  for (const auto& entry : std::filesystem::directory_iterator(SettingsFolder())) {
    std::filesystem::remove_all(entry.path());
  }
  // QApplication keeps references to argc and argv for its whole life, so they are static rather
  // than local.
  static int argc = 1;
  static char name[] = "quilvane-gui-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    platform::ReturnLargeBlocksAtOnce();  // as the program does before Qt starts
    auto* created = new QApplication(argc, argv);
    platform::InitDialogApplication(*created);
    return created;
  }();
  return *app;
}

MessageBoxRecorder::MessageBoxRecorder() {
  // The hook captures this object and the destructor clears it without restoring an earlier one,
  // so keep one recorder alive at a time.
  platform::SetMessageBoxHook([this](const platform::CString& text, platform::UINT) {
    // Recorded before the wait, so code run by the event loop while the box is open can already
    // see the text.
    m_texts.push_back(text);
    if (m_openMs > 0) QTest::qWait(m_openMs);
    return platform::IDOK;
  });
}

MessageBoxRecorder::~MessageBoxRecorder() {
  platform::SetMessageBoxHook(nullptr);
}

PseudoTerminal::PseudoTerminal() {
  char name[256] = {};
  if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) return;
  m_slavePath = name;
  // Writes must not block: the program reads the line on this very thread.
  fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
  // The device side is raw: what the program sends arrives unchanged.
  termios raw{};
  tcgetattr(m_master, &raw);
  cfmakeraw(&raw);
  tcsetattr(m_master, TCSANOW, &raw);
}

PseudoTerminal::~PseudoTerminal() {
  if (m_slave >= 0) close(m_slave);
  if (m_master >= 0) close(m_master);
}

void PseudoTerminal::Write(const std::string& bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may be partial: if 100 of 300 bytes are taken, the next pass offers the remaining
    // 200 from offset 100.
    const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      // The program drains the line on this (the window) thread: let it.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      pollfd fd{m_master, POLLOUT, 0};
      poll(&fd, 1, 10);
    }
  }
}

void PseudoTerminal::Write(const std::vector<unsigned char>& bytes) const {
  Write(std::string(bytes.begin(), bytes.end()));
}

std::string PseudoTerminal::Read(size_t count) const {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The count is a minimum, not a cap: one read takes up to 4096 bytes, so the result can be
  // longer, or shorter once the deadline passes.
  while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{m_master, POLLIN, 0};
    if (poll(&fd, 1, 50) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(m_master, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

void SetPortMap(const std::string& map) {
  if (map.empty()) {
    unsetenv("QUILVANE_PORTS");
  } else {
    setenv("QUILVANE_PORTS", map.c_str(), 1);
  }
}

std::string ToUtf8(const platform::CString& text) {
  return QString::fromStdU16String(text).toStdString();
}

std::vector<platform::SerialPortEntry> MappedPortsOnly() {
  const std::string map = platform::CombinedPortMap(std::getenv("QUILVANE_PORTS"));
  return platform::ListSerialPorts("/nonexistent-sysfs-tty", map.c_str());
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

QString OwnApplicationDisplayName() {
  const QString name = QCoreApplication::applicationName();
  const QString probe = QStringLiteral("quilvane-display-name-probe");
  // Qt falls back to the application name when no display name is set, so seeing the probe come
  // back means there is none.
  QCoreApplication::setApplicationName(probe);
  const QString shown = QGuiApplication::applicationDisplayName();
  QCoreApplication::setApplicationName(name);
  return shown == probe ? QString() : shown;
}

namespace {

bool IsInk(const QImage& image, int x, int y, int backgroundX) {
  const QColor pixel = image.pixelColor(x, y);
  const QColor background = image.pixelColor(backgroundX, y);
  const int distance = std::abs(pixel.red() - background.red()) +
                       std::abs(pixel.green() - background.green()) +
                       std::abs(pixel.blue() - background.blue());
  // The sum runs from 0 to 765. A grey of 205 on white gives 3 * 50 = 150 and is not ink; 204
  // gives 153 and is.
  return distance > 150;
}

bool ColumnHasInk(const QImage& image, const QRect& area, int x) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    if (IsInk(image, x, y, area.right())) return true;
  }
  return false;
}

}  // namespace

int FirstInkColumn(const QImage& image, const QRect& area) {
  // Clipping keeps pixel reads within the image. The right edge column supplies the background and
  // is never tested: with left 10 and width 5, columns 10 to 13 are searched.
  const QRect inside = area.intersected(image.rect());
  for (int x = inside.left(); x < inside.right(); ++x) {
    if (ColumnHasInk(image, inside, x)) return x;
  }
  return -1;
}

int LastInkColumn(const QImage& image, const QRect& area) {
  const QRect inside = area.intersected(image.rect());
  for (int x = inside.right() - 1; x >= inside.left(); --x) {
    if (ColumnHasInk(image, inside, x)) return x;
  }
  return -1;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the deadline, so a zero timeout still checks once and events
  // from the last pass still count.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace qvtest
