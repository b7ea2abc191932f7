// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM and its kin close the windows as their close buttons do: a modal
// dialog (with a message box open over it, too) ends with IDCANCEL and its
// WM_DESTROY runs; the program itself then exits normally (status 0) rather
// than being killed by the signal. No box comes after the signal: the main
// window's start-up and its settings save at the exit cannot hold the
// process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/quilvane_dlg.h"
#include "platform/gui/dialog_layer.h"
#include "platform/gui/termination_signals.h"
#include "tests/gui/gui_test_support.h"
#include "tests/testkit/spawn_with_output.h"

extern char** environ;

using namespace platform;

namespace {

const ControlTemplate kControls[] = {
    {IDOK, ControlKind::DefPushButton, u"确定", 10, 10, 40, 14, kTabStop},
};
const DialogTemplate kDialog = {420, 100, 40, 9, u"信号", kDlgPopup, kControls};

class DestroyRecordingDialog : public CDialog {
 public:
  DestroyRecordingDialog() : CDialog(kDialog) {}
  bool destroyed = false;

 protected:
  bool OnMessage(const Message& msg, LRESULT&) override {
    if (msg.event == WM_DESTROY) destroyed = true;
    return false;
  }
};

class TerminationSignalTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    qvtest::App();
    CloseWindowsOnTerminationSignals();
  }
  void TearDown() override {
    // Whatever a test left of the handler, the process keeps the default.
    signal(GetParam(), SIG_DFL);
  }
};

TEST_P(TerminationSignalTest, EndsAModalDialogAsItsCloseButtonDoes) {
  DestroyRecordingDialog dialog;
  QObject guard;  // ends the dialog (as a failure) should the signal not
  QTimer::singleShot(5000, &guard, [&] { dialog.EndDialog(IDOK); });
  QTimer::singleShot(50, [sig = GetParam()] { raise(sig); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(dialog.destroyed);
  // A second signal would not be asked twice: the default action is back.
  struct sigaction now {};
  sigaction(GetParam(), nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_P(TerminationSignalTest, ClosesAMessageBoxOpenOverTheDialog) {
  DestroyRecordingDialog dialog;
  QObject guard;  // closes the box and ends the dialog (as a failure) should the signal not
  QTimer::singleShot(5000, &guard, [&] {
    if (QWidget* box = QApplication::activeModalWidget(); box != dialog.GetWidget()) box->close();
    dialog.EndDialog(IDOK);
  });
  bool boxReturned = false;
  QTimer::singleShot(50, [&, sig = GetParam()] {
    QTimer::singleShot(100, [sig] {
      ASSERT_NE(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
      raise(sig);
    });
    AfxMessageBox(u"打开串口失败");  // a real, modal message box
    boxReturned = true;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(boxReturned);
  EXPECT_TRUE(dialog.destroyed);
}

// A box of the main window's start-up (the port list that cannot be read)
// is open when the signal comes: the box closes, and so does the window
// that was still being set up, instead of running on.
TEST_P(TerminationSignalTest, ClosesTheMainWindowWhoseStartUpShowedABox) {
  char folder[] = "/tmp/qv-signal-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  setenv("QUILVANE_SETTINGS_DIR", folder, 1);
  CQuilvaneDlg::s_pfnListPorts = [] { return std::vector<SerialPortEntry>{}; };
  CQuilvaneDlg::s_pfnPortListReadable = [] { return false; };
  bool boxSeen = false;
  QObject guard;  // ends the window (as a failure) should the signal not
  QTimer::singleShot(8000, &guard, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    if (CWnd* main = AfxGetMainWnd()) static_cast<CDialog*>(main)->EndDialog(IDOK);
  });
  QTimer::singleShot(100, &guard, [&, sig = GetParam()] {
    boxSeen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
    raise(sig);
  });
  INT_PTR result = 0;
  {
    CQuilvaneDlg dlg;
    AfxSetMainWnd(&dlg);
    result = dlg.DoModal();
    AfxSetMainWnd(nullptr);
  }
  EXPECT_TRUE(boxSeen) << "the start-up box was open";
  EXPECT_EQ(result, IDCANCEL);
  unsetenv("QUILVANE_SETTINGS_DIR");
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// The real program on the offscreen platform, with a pseudo-terminal as COM1.
TEST(ProgramTerminationTest, ProgramExitsNormallyOnSigtermAndSigint) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    qvtest::PseudoTerminal device;
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char program[] = QV_PROGRAM_PATH;
    char* const argv[] = {program, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    qvtest::SetPortMap("");
    // Time to start and show its window.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(pid, sig);
    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done != pid) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      FAIL() << "the program still ran 10 s after the signal";
    }
    EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Runs the program with its settings in `folder` until SIGTERM, `settleMs`
// after its start; true when it then exited normally within 10 s. Its
// standard error goes to `errPath`.
bool RunUntilSigterm(const std::string& folder, const std::string& errPath, int settleMs = 1500) {
  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QUILVANE_SETTINGS_DIR", folder.c_str(), 1);
  char program[] = QV_PROGRAM_PATH;
  char* const argv[] = {program, nullptr};
  const pid_t pid = qvtest::SpawnWithOutput(argv, environ, "/dev/null", errPath);
  unsetenv("QUILVANE_SETTINGS_DIR");
  qvtest::SetPortMap("");
  if (pid < 0) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  kill(pid, SIGTERM);
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A settings file without the write permission bit (refused to root too).
TEST(ProgramTerminationTest, SettingsThatCannotBeSavedAtSigtermGoToStandardError) {
  char pattern[] = "/tmp/qv-signal-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string ini = folder + "/Quilvan.ini";
  const std::string err = folder + "/stderr.txt";
  struct Case {
    const char* name;
    bool savedBefore;  // a run saved the file before it became read-only
    bool told;
  } const cases[] = {
      {"something to save", false, true},
      {"nothing changed", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ini);
    if (c.savedBefore) {
      ASSERT_TRUE(RunUntilSigterm(folder, err));
    } else {
      std::ofstream(ini) << "";
    }
    ASSERT_TRUE(std::filesystem::exists(ini));
    ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
    EXPECT_TRUE(RunUntilSigterm(folder, err)) << "the program ended at the signal";
    const std::string written = qvtest::ReadWholeFile(err);
    EXPECT_EQ(written.find("无法保存设置文件：" + ini) != std::string::npos, c.told) << written;
    chmod(ini.c_str(), 0644);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
