// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of `quilvane --lend` in use (default docs/lend.png): the
// main window while COM1 is lent, its hint line saying so, and below it the
// terminal where the lend ran, with every line it printed. Run it under
// dbus-run-session, from the source folder, with QT_QPA_PLATFORM=offscreen.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gui/gui_test_support.h"
#include "tests/gui/screenshot_session.h"
#include "tests/testkit/device_simulator_process.h"

extern char** environ;

namespace {

bool HintSays(CQuilvaneDlg& dlg, const char* text) {
  return qvtest::WaitUntil([&] { return qvtest::ToUtf8(dlg.m_editHint.GetWindowText()) == text; },
                           10000);
}

// The terminal's text drawn as a terminal shows it, as wide as `width`.
QImage TerminalPicture(const QStringList& lines, int width) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(9);
  const QFontMetrics metrics(font);
  const int margin = 8;
  QImage picture(width, static_cast<int>(lines.size()) * metrics.lineSpacing() + 2 * margin,
                 QImage::Format_RGB32);
  picture.fill(QColor(0x1e, 0x1e, 0x1e));
  QPainter painter(&picture);
  painter.setFont(font);
  int y = margin + metrics.ascent();
  for (const QString& line : lines) {
    painter.setPen(line.startsWith('$') ? QColor(0x8a, 0xe2, 0x34) : QColor(0xd0, 0xd0, 0xd0));
    painter.drawText(margin, y, line);
    y += metrics.lineSpacing();
  }
  return picture;
}

// Starts the lend in `dir`, its standard output and error both going to the
// file `console` there, in the order written, as on a terminal.
pid_t StartInTerminal(std::vector<char*>& argv, const std::string& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "console", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* path = argc > 1 ? argv[1] : "docs/lend.png";
  char folder[] = "/tmp/qv-lend-shot-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder;
  bool saved = false;
  {
    qvtest::ScreenshotSession session;
    if (!QDBusConnection::sessionBus().isConnected()) {
      std::printf("no session bus: run this under dbus-run-session\n");
      return 1;
    }
    CQuilvaneDlg& dlg = session.Window();
    session.OpenPort();
    session.Receive(u"app: sensor 21.5 C\r\napp: sensor 21.6 C\r\n");
    // The stand-in flasher under a flasher's name, found in PATH.
    std::filesystem::create_symlink(QV_EXCLUSIVE_WRITER_PATH, dir + "/flash-fw");
    setenv("PATH", (dir + ":" + std::getenv("PATH")).c_str(), 1);
    const std::string exitFlag = dir + "/done";
    std::vector<std::string> arguments = {
        "quilvane", "--lend", "COM1", "--",  "flash-fw", session.Device().SlavePath(),
        "fw",       "0",      "-",    "done"};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QV_PROGRAM_PATH));
    for (size_t i = 1; i < arguments.size(); ++i) argv.push_back(arguments[i].data());
    argv.push_back(nullptr);
    setenv("QUILVANE_PORTS", ("COM1=" + session.Device().SlavePath()).c_str(), 1);
    const pid_t lend = StartInTerminal(argv, dir);
    QImage window;
    if (lend > 0 && HintSays(dlg, "串口已借出")) {
      QTest::qWait(300);
      window = dlg.GetWidget()->grab().toImage();
    }
    std::ofstream(exitFlag) << "";
    int status = -1;
    qvtest::WaitUntil([&] { return (status = qvtest::WaitForExit(lend, 0)) != -1; }, 30000);
    if (!window.isNull() && status != -1 && HintSays(dlg, "串口已收回")) {
      QStringList lines = {"$ quilvane --lend COM1 -- flash-fw " +
                           QString::fromStdString(session.Device().SlavePath()) + " fw 0 - done"};
      lines += QString::fromStdString(qvtest::ReadWholeFile(dir + "/console"))
                   .split('\n', Qt::SkipEmptyParts);
      lines += "$ echo $?";
      lines += QString::number(WEXITSTATUS(status));
      const QImage terminal = TerminalPicture(lines, window.width());
      QImage picture(window.width(), window.height() + terminal.height(), QImage::Format_RGB32);
      QPainter painter(&picture);
      painter.drawImage(0, 0, window);
      painter.drawImage(0, window.height(), terminal);
      painter.end();
      saved = picture.save(QString::fromLocal8Bit(path));
      if (saved) std::printf("saved %s\n", path);
    }
  }
  std::filesystem::remove_all(folder);
  if (!saved) std::printf("the picture was not made\n");
  return saved ? 0 : 1;
}
