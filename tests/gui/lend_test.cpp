// SPDX-License-Identifier: GPL-3.0-or-later
// `quilvane --lend PORT -- COMMAND` against the main window of this test
// process on a session bus of the test's own (CTest runs it under
// dbus-run-session): the window lets the port go while a stand-in flasher
// (qv_exclusive_writer) has it exclusively, and opens it again afterwards
// with the settings it had; without a window holding the port the command
// simply runs; its status is passed through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/lend_bus.h"
#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/line_readback.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/testkit/device_simulator_process.h"
#include "tests/testkit/linked_device.h"
#include "tests/testkit/spawn_with_output.h"

extern char** environ;

using namespace platform;
using namespace res;

namespace {

namespace fs = std::filesystem;

class LendTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs under dbus-run-session";
    char pattern[] = "/tmp/qv-lend-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (lender > 0) {
      kill(lender, SIGKILL);
      waitpid(lender, nullptr, 0);
    }
    MainWindowFixture::TearDown();
    fs::remove_all(dir);
  }

  // Starts `quilvane --lend port -- qv_exclusive_writer ...`, its output
  // going to files in the test's folder.
  void StartLend(const std::string& port, const std::string& device, const std::string& text,
                 int status, const std::string& openAfter, const std::string& exitAfter) {
    std::vector<std::string> arguments = {
        QV_PROGRAM_PATH,        "--lend",  port,     "--", QV_EXCLUSIVE_WRITER_PATH, device, text,
        std::to_string(status), openAfter, exitAfter};
    StartCommand(arguments);
  }
  void StartCommand(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    lender = qvtest::SpawnWithOutput(argv.data(), environ, Out(), Err());
    ASSERT_GT(lender, 0);
  }
  // The lend's exit status, the window's event loop running meanwhile (it
  // answers the lend); -1 when it did not end.
  int LendStatus() {
    int status = -1;
    if (!qvtest::WaitUntil([&] { return (status = qvtest::WaitForExit(lender, 0)) != -1; },
                           30000)) {
      return -1;
    }
    lender = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  std::string Out() const { return (dir / "lend.out").string(); }
  std::string Err() const { return (dir / "lend.err").string(); }
  std::string Console() const {
    return qvtest::ReadWholeFile(Out()) + qvtest::ReadWholeFile(Err());
  }
  std::string Flag(const char* name) const { return (dir / name).string(); }
  static void Raise(const std::string& flag) { std::ofstream(flag) << ""; }

  // Waits, the event loop running, until `master` has given `text`.
  static bool Receives(int master, const std::string& text) {
    std::string got;
    return qvtest::WaitUntil(
        [&] {
          char buffer[256];
          const ssize_t n = read(master, buffer, sizeof buffer);
          if (n > 0) got.append(buffer, static_cast<size_t>(n));
          return got.find(text) != std::string::npos;
        },
        30000);
  }

  void Click(int id) { QTest::mouseClick(dlg->GetDlgItem(id)->GetWidget(), Qt::LeftButton); }
  std::string Text(int id) { return qvtest::ToUtf8(dlg->GetDlgItem(id)->GetWindowText()); }
  bool HintSays(const std::string& text, int timeoutMs = 30000) {
    return qvtest::WaitUntil([&] { return Text(IDC_EDIT_HINT) == text; }, timeoutMs);
  }
  // Steps a combo of the window by the keyboard, as a user does.
  template <class W>
  W* Named(const QString& name) {
    for (W* widget : dlg->GetWidget()->findChildren<W*>()) {
      if (widget->accessibleName() == name) return widget;
    }
    return nullptr;
  }
  void StepCombo(QComboBox* combo, int steps) {
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    for (int i = 0; i < steps; ++i) QTest::keyClick(combo, Qt::Key_Down);
  }
  QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(dlg->GetDlgItem(id)->GetWidget()); }
  // What this process's window answers to Held() on the bus.
  static std::vector<std::string> Held() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(app::kLendServicePrefix) + QString::number(getpid()),
        app::kLendObjectPath, app::kLendInterface, "Held");
    std::vector<std::string> answer;
    for (const QVariant& value : QDBusConnection::sessionBus().call(call).arguments()) {
      answer.push_back(value.toString().toStdString());
    }
    return answer;
  }
  std::string PidText() const { return "Quilvane (PID " + std::to_string(getpid()) + ")"; }

  fs::path dir;
  pid_t lender = -1;
  qvtest::MessageBoxRecorder boxes;
};

// How the user may name the port the window holds.
struct PortNaming {
  const char* what;
  std::string (*name)(const std::string& device, const fs::path& dir);
};

void PrintTo(const PortNaming& naming, std::ostream* out) {
  *out << naming.what;
}

class LendPortNamingTest : public LendTest, public testing::WithParamInterface<PortNaming> {};

TEST_P(LendPortNamingTest, TheWindowLetsThePortGoAndTakesItBackWithTheSameSettings) {
  qvtest::PseudoTerminal device;
  CreateWindow(device.SlavePath());
  // Settings other than the first ones: 57600 7E2, RTS/CTS.
  StepCombo(Combo(IDC_COMBO_BAUD), 1);
  StepCombo(Combo(IDC_COMBO_DATABITS), 1);
  StepCombo(Combo(IDC_COMBO_STOPBITS), 1);
  StepCombo(Combo(IDC_COMBO_PARITY), 2);
  StepCombo(Named<QComboBox>(QStringLiteral("流控")), 1);
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  const qvtest::LineReadback before = qvtest::ReadLineSettings(device.Master());
  ASSERT_TRUE(before.ok);
  const QString lineBefore = Named<QLabel>(QStringLiteral("当前线路"))->text();
  ASSERT_TRUE(lineBefore.contains(QStringLiteral("RTS/CTS"))) << lineBefore.toStdString();
  const std::vector<int> selections = {
      Combo(IDC_COMBO_PORT)->currentIndex(), Combo(IDC_COMBO_BAUD)->currentIndex(),
      Combo(IDC_COMBO_DATABITS)->currentIndex(), Combo(IDC_COMBO_STOPBITS)->currentIndex(),
      Combo(IDC_COMBO_PARITY)->currentIndex()};

  EXPECT_EQ(Held(), (std::vector<std::string>{"COM1", device.SlavePath()}));

  const std::string exitFlag = Flag("exit");
  StartLend(GetParam().name(device.SlavePath(), dir), device.SlavePath(), "flashed\n", 3, "-",
            exitFlag);
  // The stand-in flasher had the device to itself.
  ASSERT_TRUE(Receives(device.Master(), "flashed\n")) << Console();
  EXPECT_EQ(dlg->m_bPortOpen, 0);
  EXPECT_EQ(Text(IDC_EDIT_HINT), "串口已借出");
  EXPECT_EQ(Text(IDC_BTN_OPEN), "打开串口");
  EXPECT_EQ(Held(), (std::vector<std::string>{"", ""}));
  Raise(exitFlag);
  EXPECT_EQ(LendStatus(), 3) << Console();

  ASSERT_TRUE(HintSays("串口已收回")) << Console();
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(Text(IDC_BTN_OPEN), "关闭串口");
  const qvtest::LineReadback after = qvtest::ReadLineSettings(device.Master());
  EXPECT_EQ(after.baudRate, before.baudRate);
  EXPECT_EQ(after.dataBits, before.dataBits);
  EXPECT_EQ(after.stopBits, before.stopBits);
  EXPECT_EQ(after.parityKind, before.parityKind);
  EXPECT_EQ(Named<QLabel>(QStringLiteral("当前线路"))->text(), lineBefore);
  EXPECT_EQ(
      (std::vector<int>{
          Combo(IDC_COMBO_PORT)->currentIndex(), Combo(IDC_COMBO_BAUD)->currentIndex(),
          Combo(IDC_COMBO_DATABITS)->currentIndex(), Combo(IDC_COMBO_STOPBITS)->currentIndex(),
          Combo(IDC_COMBO_PARITY)->currentIndex()}),
      selections);
  // The device's lines arrive again.
  device.Write("back\r\n");
  EXPECT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 6; }, 10000));

  const std::string console = Console();
  const std::string port = GetParam().name(device.SlavePath(), dir);
  EXPECT_NE(console.find("quilvane: " + port + " released by " + PidText() + "\n"),
            std::string::npos)
      << console;
  // The command's standard output is the lend's.
  EXPECT_NE(console.find("wrote 8 bytes to " + device.SlavePath() + "\n"), std::string::npos)
      << console;
  EXPECT_NE(console.find("exited with status 3\n"), std::string::npos) << console;
  EXPECT_NE(console.find("quilvane: " + port + " reopened by " + PidText() + "\n"),
            std::string::npos)
      << console;
  EXPECT_TRUE(boxes.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    HowThePortIsNamed, LendPortNamingTest,
    testing::Values(
        PortNaming{"DevicePath", [](const std::string& device, const fs::path&) { return device; }},
        PortNaming{"ComNameInLowerCase",
                   [](const std::string&, const fs::path&) { return std::string("com1"); }},
        PortNaming{"LinkToTheDevice",
                   [](const std::string& device, const fs::path& dir) {
                     const fs::path link = dir / "by-id-link";
                     if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(device, link);
                     return link.string();
                   }}),
    [](const testing::TestParamInfo<PortNaming>& info) { return std::string(info.param.what); });

// With nobody holding the port the command runs at once; its status, or
// 128 + the signal that ended it, is the lend's.
TEST_F(LendTest, WithoutAWindowHoldingThePortTheCommandSimplyRuns) {
  qvtest::PseudoTerminal device;
  qvtest::PseudoTerminal other;
  const struct {
    const char* what;
    bool windowOnOtherPort;
    int status;
    int expected;
    const char* line;
  } cases[] = {
      {"no window", false, 0, 0, "exited with status 0\n"},
      {"a window holding another port", true, 5, 5, "exited with status 5\n"},
      {"the command ended by a signal", false, -SIGTERM, 128 + SIGTERM,
       "was ended by signal 15; status 143\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.windowOnOtherPort) {
      CreateWindow(other.SlavePath());
      Click(IDC_BTN_OPEN);
      ASSERT_EQ(dlg->m_bPortOpen, 1);
    }
    StartLend(device.SlavePath(), device.SlavePath(), "direct\n", c.status, "-", "-");
    EXPECT_TRUE(Receives(device.Master(), "direct\n")) << Console();
    EXPECT_EQ(LendStatus(), c.expected) << Console();
    const std::string console = Console();
    EXPECT_NE(console.find("quilvane: no running Quilvane holds " + device.SlavePath() + "\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find(c.line), std::string::npos) << console;
    EXPECT_EQ(console.find("reopen"), std::string::npos) << console;
    if (c.windowOnOtherPort) {
      EXPECT_EQ(dlg->m_bPortOpen, 1);
      EXPECT_EQ(Text(IDC_EDIT_HINT), "成功打开了串口");
      DestroyWindow();
    }
  }
}

TEST_F(LendTest, ACommandThatCannotRunIsSaidSoAndThePortIsTakenBack) {
  qvtest::PseudoTerminal device;
  CreateWindow(device.SlavePath());
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  StartCommand({QV_PROGRAM_PATH, "--lend", device.SlavePath(), "--", "/nonexistent/flasher",
                "--port", "COM1"});
  EXPECT_EQ(LendStatus(), 127);
  EXPECT_TRUE(HintSays("串口已收回"));
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_NE(
      Console().find("quilvane: cannot run /nonexistent/flasher: No such file or directory\n"),
      std::string::npos)
      << Console();
}

// The window waits for its device after an unplug; the lend stops that wait,
// so that the device coming back goes to the flasher, not to the window.
TEST_F(LendTest, AWindowAwaitingTheDeviceLeavesItToTheFlasherWhenItComesBack) {
  const fs::path link = dir / "serial-link";
  qvtest::LinkedDevice device(link);
  CreateWindow(link.string());
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  device.Unplug();
  ASSERT_TRUE(HintSays("串口已断开"));

  const std::string openFlag = Flag("open");
  const std::string exitFlag = Flag("exit");
  StartLend(link.string(), link.string(), "flashed\n", 0, openFlag, exitFlag);
  ASSERT_TRUE(HintSays("串口已借出")) << Console();
  device.Plug();
  // Longer than the window takes to reopen a device that is back.
  EXPECT_FALSE(qvtest::WaitUntil([&] { return dlg->m_bPortOpen == 1; }, 1500));
  Raise(openFlag);
  std::string got;
  ASSERT_TRUE(qvtest::WaitUntil(
      [&] {
        for (uint8_t byte : device.Pty().ReadAvailable()) got.push_back(static_cast<char>(byte));
        return got == "flashed\n";
      },
      30000))
      << got << Console();
  Raise(exitFlag);
  EXPECT_EQ(LendStatus(), 0) << Console();
  ASSERT_TRUE(HintSays("串口已收回")) << Console();
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(LendTest, OpeningByTheUserMeanwhileEndsTheLend) {
  qvtest::PseudoTerminal device;
  CreateWindow(device.SlavePath());
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  const std::string exitFlag = Flag("exit");
  StartLend("COM1", "-", "-", 0, "-", exitFlag);
  ASSERT_TRUE(HintSays("串口已借出")) << Console();
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(Text(IDC_EDIT_HINT), "成功打开了串口");
  device.Write("mine\r\n");
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 6; }, 10000));
  Raise(exitFlag);
  EXPECT_EQ(LendStatus(), 0) << Console();
  EXPECT_NE(Console().find("quilvane: " + PidText() + " did not reopen COM1"), std::string::npos)
      << Console();
  // The user's opening stays, counters and all.
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(Text(IDC_EDIT_HINT), "成功打开了串口");
  EXPECT_EQ(dlg->m_nRxCount, 6);
}

// An instance whose window thread is stuck answers nothing: the lend goes on
// without it after a short wait, and never hangs.
class SilentInstance : public QDBusVirtualObject {
 public:
  static constexpr char kConnection[] = "silent instance";
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
  int calls = 0;
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
    ++calls;
    return true;  // taken, never answered
  }
};

TEST_F(LendTest, AnInstanceThatDoesNotAnswerIsSkipped) {
  SilentInstance silent;
  ASSERT_TRUE(silent.bus.registerVirtualObject(app::kLendObjectPath, &silent));
  ASSERT_TRUE(silent.bus.registerService(QString::fromLatin1(app::kLendServicePrefix) + "999999"));
  qvtest::PseudoTerminal device;
  StartLend(device.SlavePath(), device.SlavePath(), "direct\n", 4, "-", "-");
  EXPECT_TRUE(Receives(device.Master(), "direct\n")) << Console();
  EXPECT_EQ(LendStatus(), 4) << Console();
  EXPECT_NE(Console().find("quilvane: Quilvane (PID 999999) did not answer within 3 s; skipped\n"),
            std::string::npos)
      << Console();
  EXPECT_EQ(silent.calls, 2);  // asked to release, then to reclaim in case it did late
  silent.bus.unregisterService(QString::fromLatin1(app::kLendServicePrefix) + "999999");
  silent.bus.unregisterObject(app::kLendObjectPath);
  QDBusConnection::disconnectFromBus(SilentInstance::kConnection);
}

}  // namespace
