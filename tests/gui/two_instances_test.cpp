// SPDX-License-Identifier: GPL-3.0-or-later
// Two instances of the program at once: the main window of this test process
// is the first, another process the second. On one port the second cannot
// open it and the first keeps receiving; on one settings file the instance
// that closes last leaves exactly the file it writes alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/testkit/device_simulator_process.h"
#include "tests/testkit/spawn_with_output.h"

extern char** environ;

using namespace platform;
using namespace res;

namespace {

// Starts `program` with the environment of this process, its standard output
// and error going to files; -1 when it cannot start.
pid_t Start(const char* program, const std::string& outPath, const std::string& errPath) {
  char* const argv[] = {const_cast<char*>(program), nullptr};
  return qvtest::SpawnWithOutput(argv, environ, outPath, errPath);
}

// True once `pid` has a handler for SIGTERM: the program installs it just
// before it builds its window.
bool CatchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    return (caught >> (SIGTERM - 1) & 1) != 0;
  }
  return false;
}

class TwoInstancesTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    char pattern[] = "/tmp/qv-two-instances-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    std::filesystem::remove_all(dir);
  }

  // Types into the single-send page's message, replacing what is there.
  void TypeMessage(CQuilvaneDlg& window, const char* text) {
    QWidget* edit = window.m_pageSingle.GetDlgItem(tab1::IDC_EDIT_SENDTEXT)->GetWidget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }
  // The settings file a window writes when it starts on an empty settings
  // folder, gets `message` typed into it and closes.
  std::string WrittenAlone(const char* message) {
    qvtest::App();
    CQuilvaneDlg window;
    AfxSetMainWnd(&window);
    EXPECT_TRUE(window.Create());
    TypeMessage(window, message);
    window.m_strIniPath = dir + "/alone.ini";
    window.DestroyWindow();
    AfxSetMainWnd(nullptr);
    return qvtest::ReadWholeFile(dir + "/alone.ini");
  }

  // The program, started on the settings folder `settingsDir`, once it is
  // up; its process id.
  pid_t StartProgram(const std::string& settingsDir) {
    setenv("QUILVANE_SETTINGS_DIR", settingsDir.c_str(), 1);
    const pid_t pid = Start(QV_PROGRAM_PATH, dir + "/program.out", dir + "/program.err");
    setenv("QUILVANE_SETTINGS_DIR", qvtest::SettingsFolder().c_str(), 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pid > 0 && !CatchesSigterm(pid) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Time to build and show the window, which the signal closes.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return pid;
  }
  // Closes it as SIGTERM does; true when it then exited normally.
  bool StopProgram(pid_t pid) {
    kill(pid, SIGTERM);
    const int status = qvtest::WaitForExit(pid, 15000);
    if (status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  std::string dir;
};

TEST_F(TwoInstancesTest, TheSecondCannotOpenThePortAndTheFirstKeepsReceiving) {
  CreateWindow(device.SlavePath());
  QTest::mouseClick(dlg->GetDlgItem(IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  device.Write("before\r\n");
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 8; }));

  const pid_t second = Start(QV_OPEN_PORT_PROCESS_PATH, dir + "/second.out", dir + "/second.err");
  ASSERT_GT(second, 0);
  // The first's window thread runs meanwhile, as it would.
  int status = -1;
  if (!qvtest::WaitUntil([&] { return (status = qvtest::WaitForExit(second, 0)) != -1; }, 30000)) {
    kill(second, SIGKILL);
    waitpid(second, nullptr, 0);
    FAIL() << "the second instance still ran after 30 s";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string out = qvtest::ReadWholeFile(dir + "/second.out");
  EXPECT_NE(out.find("port open: 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("message box: 打开串口失败\n"), std::string::npos) << out;
  // The box names this process as the one that holds the port.
  EXPECT_NE(out.find("串口正被其他程序占用: "), std::string::npos) << out;
  EXPECT_NE(out.find(" (PID " + std::to_string(getpid()) + ")"), std::string::npos) << out;
  const std::string err = qvtest::ReadWholeFile(dir + "/second.err");
  EXPECT_NE(err.find("cannot open serial device " + device.SlavePath() + " (COM1): "),
            std::string::npos)
      << err;

  device.Write("after\r\n");
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 15; }));
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(qvtest::ToUtf8(dlg->GetDlgItem(IDC_EDIT_RECV)->GetWindowText()), "before\r\nafter\r\n");
  EXPECT_TRUE(boxes.Texts().empty());
}

// The second instance starts on a settings file that differs from the
// first's state; whichever closes last leaves its own file, whole.
class SharedSettingsFileTest : public TwoInstancesTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(SharedSettingsFileTest, TheLastToCloseWinsWhole) {
  const bool secondClosesLast = GetParam();
  const std::string firstAlone = WrittenAlone("text of the first");
  const std::string secondStart = WrittenAlone("text of the second");
  ASSERT_NE(firstAlone, secondStart);
  const std::string aloneDir = dir + "/second-alone";
  std::filesystem::create_directory(aloneDir);
  std::ofstream(aloneDir + "/Quilvan.ini", std::ios::binary) << secondStart;
  const pid_t alone = StartProgram(aloneDir);
  ASSERT_GT(alone, 0);
  ASSERT_TRUE(StopProgram(alone));
  const std::string secondAlone = qvtest::ReadWholeFile(aloneDir + "/Quilvan.ini");
  ASSERT_NE(secondAlone.find("text of the second"), std::string::npos);

  qvtest::App();  // an empty settings folder
  const std::string shared = qvtest::SettingsFolder() + "/Quilvan.ini";
  CreateWindow(device.SlavePath());
  TypeMessage(*dlg, "text of the first");
  // The second instance's file appears while the first runs.
  std::ofstream(shared, std::ios::binary) << secondStart;
  const pid_t second = StartProgram(qvtest::SettingsFolder());
  ASSERT_GT(second, 0);
  if (secondClosesLast) {
    DestroyWindow();
    EXPECT_EQ(qvtest::ReadWholeFile(shared), firstAlone);
    EXPECT_TRUE(StopProgram(second)) << "the second did not exit normally";
    EXPECT_EQ(qvtest::ReadWholeFile(shared), secondAlone);
  } else {
    EXPECT_TRUE(StopProgram(second)) << "the second did not exit normally";
    EXPECT_EQ(qvtest::ReadWholeFile(shared), secondAlone);
    DestroyWindow();
    EXPECT_EQ(qvtest::ReadWholeFile(shared), firstAlone);
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(WhoClosesLast, SharedSettingsFileTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SecondClosesLast" : "FirstClosesLast");
                         });

}  // namespace
