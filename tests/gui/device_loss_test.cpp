// SPDX-License-Identifier: GPL-3.0-or-later
// The device goes away while the port is open, and comes back: the window
// closes the port by itself as "关闭串口" would, shows, counts and logs
// every byte read before, shows no box, and opens the port again by itself when
// the same device is back, unless the user has chosen another port since.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/testkit/linked_device.h"
#include "tests/testkit/pty_pair.h"
#include "tests/testkit/vanishing_device.h"

using namespace platform;
using namespace res;

namespace {

namespace fs = std::filesystem;

constexpr size_t kBytesBeforeLoss = 256 * 1024;
constexpr int kPortCombos[] = {IDC_COMBO_PORT, IDC_COMBO_BAUD, IDC_COMBO_DATABITS,
                               IDC_COMBO_STOPBITS, IDC_COMBO_PARITY};

// The engine's threads (they name themselves) in this process now.
int SerialThreads() {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.starts_with("serial ")) ++count;
  }
  return count;
}

class DeviceLossTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    char pattern[] = "/tmp/qv-device-loss-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    CQuilvaneDlg::s_pszDeviceFolder = "/dev";
    fs::remove_all(m_dir);
  }

  void Click(int id) { QTest::mouseClick(dlg->GetDlgItem(id)->GetWidget(), Qt::LeftButton); }
  std::string Text(int id) { return qvtest::ToUtf8(dlg->GetDlgItem(id)->GetWindowText()); }
  bool Enabled(int id) { return dlg->GetDlgItem(id)->GetWidget()->isEnabled(); }
  bool HintSays(const std::string& text, int timeoutMs = 10000) {
    return qvtest::WaitUntil([&] { return Text(IDC_EDIT_HINT) == text; }, timeoutMs);
  }
  // What the user sees of an open or a closed port.
  void ExpectPortShown(bool open) {
    EXPECT_EQ(dlg->m_bPortOpen, open ? 1 : 0);
    EXPECT_EQ(Text(IDC_BTN_OPEN), open ? "关闭串口" : "打开串口");
    for (int id : kPortCombos) EXPECT_EQ(Enabled(id), !open) << "combo " << id;
  }

  fs::path m_dir;
  qvtest::MessageBoxRecorder boxes;
};

TEST_F(DeviceLossTest, UnplugWhileDataFlowsClosesThePortWithEveryByteShownAndLogged) {
  qvtest::PtyPair lost;  // holds no slave side of its own: closing it hangs up
  qvtest::PseudoTerminal next;
  CreateWindow(lost.SlavePath());
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  ASSERT_TRUE(qvtest::WaitUntil([] { return SerialThreads() == 2; }));  // they name themselves
  // The log file as a loaded settings file would name it, without a header.
  const std::string logPath = (m_dir / "rx.log").string();
  dlg->m_strLogFileName = QString::fromStdString(logPath).toStdU16String();
  Click(IDC_CHECK_LOG);
  ASSERT_EQ(dlg->m_bLogging, 1);

  std::string sent;
  testing::internal::CaptureStderr();
  {
    qvtest::VanishingDevice device(lost, kBytesBeforeLoss);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return device.Gone(); }, 20000));
    sent = device.Sent();
  }
  const bool hungUp = HintSays("串口已断开");
  // The reason goes to standard error, one line naming the device.
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(hungUp);
  EXPECT_NE(errors.find("quilvane: " + lost.SlavePath() + ": "), std::string::npos) << errors;
  EXPECT_TRUE(boxes.Texts().empty()) << qvtest::ToUtf8(boxes.Texts().front());
  ExpectPortShown(false);
  // The log was closed as the button closes it. What was counted is the
  // beginning of what the device sent (a pty drops what still waits on the
  // slave side when its master closes), and the log holds all of it from the
  // first line feed on, as a log started before the data does.
  EXPECT_EQ(dlg->m_bLogging, 0);
  EXPECT_FALSE(qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_CHECK_LOG)->GetWidget())->isChecked());
  const size_t counted = static_cast<size_t>(dlg->m_nRxCount);
  ASSERT_GT(counted, 0u);
  ASSERT_LE(counted, sent.size());
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), std::to_string(counted));
  const std::string received = sent.substr(0, counted);
  EXPECT_EQ(qvtest::ReadWholeFile(logPath), received.substr(received.find('\n')));
  // Nothing comes in after the close, and the engine's threads have ended.
  qvtest::WaitUntil([] { return false; }, 200);
  EXPECT_EQ(static_cast<size_t>(dlg->m_nRxCount), counted);
  EXPECT_EQ(SerialThreads(), 0);

  // Another device under the same name opens and receives as usual.
  qvtest::SetPortMap("COM1=" + next.SlavePath());
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), "0");
  next.Write("after the loss\r\n");
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 16; }, 10000));
  EXPECT_TRUE(Text(IDC_EDIT_RECV).ends_with("after the loss\r\n"));
  EXPECT_TRUE(boxes.Texts().empty());
}

// Unplugged again and again during a flood, with a timed send every 20 ms and
// the log on: the counter and the log always hold the same bytes. Every byte
// the window counts goes to the log in the same handler, and the log is
// closed (its last batch written) before the engine closes and drops the rest.
TEST_F(DeviceLossTest, RepeatedUnplugsUnderLoadLeaveCounterAndLogEqual) {
  constexpr int kRounds = 8;
  constexpr size_t kBytesPerRound = 1024 * 1024;
  {
    qvtest::PtyPair first;
    CreateWindow(first.SlavePath());
  }
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    qvtest::PtyPair lost;
    qvtest::SetPortMap("COM1=" + lost.SlavePath());
    Click(IDC_BTN_OPEN);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
    const std::string logPath = (m_dir / ("rx" + std::to_string(round) + ".log")).string();
    dlg->m_strLogFileName = QString::fromStdString(logPath).toStdU16String();
    Click(IDC_CHECK_LOG);
    ASSERT_EQ(dlg->m_bLogging, 1);
    dlg->m_pageSingle.SetDlgItemText(res::tab1::IDC_EDIT_SENDTEXT, u"ping");
    dlg->m_pageSingle.SetDlgItemText(res::tab1::IDC_EDIT_PERIOD, u"20");
    QTest::mouseClick(dlg->m_pageSingle.GetDlgItem(res::tab1::IDC_CHECK_AUTOSEND)->GetWidget(),
                      Qt::LeftButton);
    ASSERT_NE(dlg->m_nAutoSendTimerId, 0);
    std::string sent;
    testing::internal::CaptureStderr();
    {
      qvtest::VanishingDevice device(lost, kBytesPerRound);
      ASSERT_TRUE(qvtest::WaitUntil([&] { return device.Gone(); }, 30000));
      sent = device.Sent();
    }
    const bool hungUp = HintSays("串口已断开");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(hungUp);
    ASSERT_EQ(dlg->m_bLogging, 0);
    const size_t counted = static_cast<size_t>(dlg->m_nRxCount);
    ASSERT_LE(counted, sent.size());
    const std::string received = sent.substr(0, counted);
    const std::string logged = qvtest::ReadWholeFile(logPath);
    EXPECT_EQ(logged.size(), counted - received.find('\n')) << "counted " << counted;
    EXPECT_TRUE(logged == received.substr(received.find('\n'))) << "the log is what was counted";
    EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), std::to_string(counted));
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DeviceLossTest, DeviceBackOnTheSameLinkIsOpenedAgainByItself) {
  const fs::path link = m_dir / "serial-link";
  qvtest::LinkedDevice device(link);
  CreateWindow(link.string());
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const int counted = dlg->m_nRxCount;
    ASSERT_TRUE(device.Pty().Write("before\r\n"));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == counted + 8; }, 10000));

    device.Unplug();
    ASSERT_TRUE(HintSays("串口已断开"));
    ExpectPortShown(false);

    device.Plug();
    ASSERT_TRUE(HintSays("串口已重新连接"));
    ExpectPortShown(true);
    // The first line the device sends after coming back arrives and counts.
    const std::string line = "after replug " + std::to_string(round) + "\r\n";
    ASSERT_TRUE(device.Pty().Write(line));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == int(line.size()); }, 10000));
    EXPECT_TRUE(Text(IDC_EDIT_RECV).ends_with(line));
    EXPECT_EQ(Text(IDC_EDIT_RXCOUNT), std::to_string(line.size()));
    // Sends go to the device that is back.
    dlg->m_serial.EnqueueTx(reinterpret_cast<const uint8_t*>("ok"), 2);
    EXPECT_EQ(device.Pty().ReadExactly(2), (std::vector<uint8_t>{'o', 'k'}));
  }
  EXPECT_TRUE(boxes.Texts().empty()) << qvtest::ToUtf8(boxes.Texts().front());
}

TEST_F(DeviceLossTest, APseudoTerminalsNumberGivenToAnotherIsNotOpened) {
  // Changes in this folder make the window look at the devices again.
  const std::string devices = m_dir.string();
  CQuilvaneDlg::s_pszDeviceFolder = devices.c_str();
  auto lost = std::make_unique<qvtest::PtyPair>();
  const std::string path = lost->SlavePath();
  CreateWindow(path);
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  lost.reset();  // hangs up
  ASSERT_TRUE(HintSays("串口已断开"));
  // Another program's pseudo-terminal takes the freed number.
  qvtest::PtyPair stranger;
  if (stranger.SlavePath() != path) GTEST_SKIP() << "the number went elsewhere";
  std::ofstream(m_dir / "ttyUSB0") << "";
  EXPECT_FALSE(qvtest::WaitUntil([&] { return dlg->m_bPortOpen == 1; }, 1500));
  EXPECT_EQ(Text(IDC_EDIT_HINT), "串口已断开");
}

TEST_F(DeviceLossTest, NoReopeningOnceAnotherPortIsChosenOrWhenSwitchedOff) {
  const fs::path link = m_dir / "serial-link";
  qvtest::PseudoTerminal other;
  const auto noChange = [] {};
  const struct {
    const char* what;
    std::function<void()> beforeStart;  // before the window is made
    std::function<void()> afterUnplug;
  } cases[] = {
      {"the port combo changes", noChange,
       [this] {
         auto* combo = qobject_cast<QComboBox*>(dlg->GetDlgItem(IDC_COMBO_PORT)->GetWidget());
         combo->setFocus();
         QTest::keyClick(combo, Qt::Key_Down);
         ASSERT_EQ(combo->currentIndex(), 1);
       }},
      {"another device is opened and closed", noChange,
       [this, &other] {
         qvtest::SetPortMap("COM1=" + other.SlavePath());
         Click(IDC_BTN_OPEN);
         ASSERT_EQ(dlg->m_bPortOpen, 1);
         Click(IDC_BTN_OPEN);
         ASSERT_EQ(dlg->m_bPortOpen, 0);
         qvtest::SetPortMap("COM1=" + (m_dir / "serial-link").string());
       }},
      {"the settings file switches reopening off",
       [] {
         std::ofstream(qvtest::SettingsFolder() + "/Quilvan.ini")
             << "[PORT_WATCH]\nAUTO_REOPEN=0\n";
       },
       noChange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::App();  // a first run: no settings file
    c.beforeStart();
    qvtest::LinkedDevice device(link);
    CreateWindow(link.string());
    Click(IDC_BTN_OPEN);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
    device.Unplug();
    ASSERT_TRUE(HintSays("串口已断开"));
    c.afterUnplug();
    const std::string hint = Text(IDC_EDIT_HINT);
    device.Plug();
    // Longer than a reopening takes: the window stays as the user left it.
    EXPECT_FALSE(qvtest::WaitUntil([&] { return dlg->m_bPortOpen == 1; }, 1500));
    EXPECT_EQ(Text(IDC_EDIT_HINT), hint);
    EXPECT_TRUE(boxes.Texts().empty());
    DestroyWindow();
  }
}

}  // namespace
