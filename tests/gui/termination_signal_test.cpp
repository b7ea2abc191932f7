// SIGTERM and its kin close the windows as their close buttons do: a modal
// dialog (with a message box open over it, too) ends with IDCANCEL and its
// WM_DESTROY runs; the program itself then exits normally (status 0) rather
// than being killed by the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/gui/dialog_layer.h"
#include "platform/gui/termination_signals.h"
#include "tests/gui/gui_test_support.h"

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

}  // namespace
