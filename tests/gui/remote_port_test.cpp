// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on ports served over the network: ser2net on 127.0.0.1
// serving a pty (RFC 2217 and raw TCP), and a server of the tests' own that
// refuses. The line chosen in the window reaches the remote device, text
// passes both ways, the server going away and coming back closes and reopens
// the port, refusals are told in the open-failure box, and the settings
// file's [PORTMAP] maps COM names. A server that comes back no good (it
// closes each connection at once, or soon after) is tried less and less
// often, and the hint line does not flap.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/line_readback.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/testkit/dropping_listener.h"
#include "tests/testkit/fake_rfc2217_server.h"
#include "tests/testkit/ser2net_server.h"

using namespace platform;
using namespace res;

namespace {

class RemoteWindowTest : public qvtest::MainWindowFixture {
 protected:
  template <class W>
  W* Widget(int id) {
    return qobject_cast<W*>(dlg->GetDlgItem(id)->GetWidget());
  }
  std::string Text(int id) { return qvtest::ToUtf8(dlg->GetDlgItem(id)->GetWindowText()); }
  void Click(int id) { QTest::mouseClick(Widget<QAbstractButton>(id), Qt::LeftButton); }
  void Select(int id, int index) { static_cast<CComboBox*>(dlg->GetDlgItem(id))->SetCurSel(index); }
  bool HintSays(const std::string& text) {
    return qvtest::WaitUntil([&] { return Text(IDC_EDIT_HINT) == text; });
  }
  bool Received(const std::string& text) {
    return qvtest::WaitUntil([&] { return Text(IDC_EDIT_RECV).ends_with(text); });
  }
  // Sends `text` from the single-send page as a user types and clicks.
  void SendFromWindow(const QString& text) {
    QWidget* edit = dlg->m_pageSingle.GetDlgItem(tab1::IDC_EDIT_SENDTEXT)->GetWidget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::mouseClick(dlg->m_pageSingle.GetDlgItem(tab1::IDC_BTN_SEND)->GetWidget(),
                      Qt::LeftButton);
  }

  qvtest::MessageBoxRecorder boxes;
};

class Ser2NetWindowTest : public RemoteWindowTest {
 protected:
  void SetUp() override {
    RemoteWindowTest::SetUp();
    if (qvtest::Ser2NetServer::ProgramPath().empty()) {
      GTEST_SKIP() << "ser2net is not installed (tools/setup.sh --test installs it)";
    }
    server = std::make_unique<qvtest::Ser2NetServer>(device.SlavePath());
    ASSERT_TRUE(server->Start()) << server->Log();
  }
  void TearDown() override {
    RemoteWindowTest::TearDown();
    server.reset();
  }
  // ser2net lets its device go a moment after a client leaves, and turns a
  // client away until then: a user's next opening comes later than a test's.
  void OpenRemote() {
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !server->HoldsDevice(); }));
    Click(IDC_BTN_OPEN);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return server->HoldsDevice(); }));
  }

  qvtest::PseudoTerminal device;  // keeps its slave open: ser2net's openings come and go
  std::unique_ptr<qvtest::Ser2NetServer> server;
};

// A pty keeps the rate, the stop bits and the parity kind; it always reports
// 8 data bits without the parity enable, so those two are checked on the
// wire by the platform's tests of the requests.
TEST_F(Ser2NetWindowTest, TheWindowsLineReachesTheRemoteDevice) {
  CreateWindow(server->Rfc2217Url());
  struct Case {
    int baudIndex, dataIndex, stopIndex, parityIndex;
    unsigned rate;
    int stopBits;
    int parityKind;
  } const cases[] = {
      {9, 1, 2, 2, 115200, 2, 0},  // 115200 7E2
      {3, 0, 0, 1, 9600, 1, 1},    // 9600 8O1
      {5, 3, 0, 3, 19200, 1, 3},   // 19200 5M1
      {0, 2, 2, 4, 1200, 2, 2},    // 1200 6S2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate);
    Select(IDC_COMBO_BAUD, c.baudIndex);
    Select(IDC_COMBO_DATABITS, c.dataIndex);
    Select(IDC_COMBO_STOPBITS, c.stopIndex);
    Select(IDC_COMBO_PARITY, c.parityIndex);
    OpenRemote();
    EXPECT_EQ(Text(IDC_EDIT_HINT), "成功打开了串口");
    const qvtest::LineReadback line = qvtest::ReadLineSettings(device.Master());
    ASSERT_TRUE(line.ok);
    EXPECT_EQ(line.baudRate, c.rate);
    EXPECT_EQ(line.stopBits, c.stopBits);
    EXPECT_EQ(line.parityKind, c.parityKind);
    Click(IDC_BTN_OPEN);
    ASSERT_EQ(dlg->m_bPortOpen, 0);
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(Ser2NetWindowTest, TextPassesBothWaysOverRfc2217AndRawTcp) {
  for (const std::string& url : {server->Rfc2217Url(), server->RawUrl()}) {
    SCOPED_TRACE(url);
    CreateWindow(url);
    OpenRemote();
    device.Write("from the lab\r\n");
    EXPECT_TRUE(Received("from the lab\r\n")) << Text(IDC_EDIT_RECV);
    SendFromWindow("to the lab");
    EXPECT_EQ(device.Read(10), "to the lab");
    EXPECT_TRUE(boxes.Texts().empty());
    DestroyWindow();
  }
}

TEST_F(Ser2NetWindowTest, TheServerStoppedClosesThePortAndItsReturnOpensItAgain) {
  for (const std::string& url : {server->Rfc2217Url(), server->RawUrl()}) {
    SCOPED_TRACE(url);
    CreateWindow(url);
    OpenRemote();
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      server->Stop();
      ASSERT_TRUE(HintSays("串口已断开"));
      EXPECT_EQ(dlg->m_bPortOpen, 0);
      EXPECT_EQ(Text(IDC_BTN_OPEN), "打开串口");
      ASSERT_TRUE(server->Start()) << server->Log();
      ASSERT_TRUE(HintSays("串口已重新连接"));
      EXPECT_EQ(dlg->m_bPortOpen, 1);
      ASSERT_TRUE(qvtest::WaitUntil([&] { return server->HoldsDevice(); }));
      device.Write("back again\r\n");
      EXPECT_TRUE(Received("back again\r\n"));
    }
    EXPECT_TRUE(boxes.Texts().empty());
    DestroyWindow();
  }
}

TEST_F(RemoteWindowTest, RefusalsAreToldInTheOpenFailureBox) {
  qvtest::FakeRfc2217Server otherBaud({true, false, 9600, {}});
  qvtest::FakeRfc2217Server silent({true, true, {}, {}});
  const qvtest::ReservedLocalPort reserved;
  const std::string nobody = "tcp://127.0.0.1:" + std::to_string(reserved.Port());
  const struct Case {
    std::string url;
    std::string box;
  } cases[] = {
      {otherBaud.Url(), "打开串口失败\n" + otherBaud.Url() +
                            ": line settings (RFC 2217): the server answered 9600 to baud rate "
                            "115200\n服务器不接受波特率 115200，它回复 9600"},
      {silent.Url(), "打开串口失败\n" + silent.Url() +
                         ": RFC 2217 negotiation: " + std::strerror(ETIMEDOUT) +
                         "\n服务器未按 RFC 2217 应答；raw TCP 端口请用 tcp://"},
      {nobody, "打开串口失败\n" + nobody + ": connect: " + std::strerror(ECONNREFUSED)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CreateWindow(c.url);
    Select(IDC_COMBO_BAUD, 9);  // 115200
    boxes.Clear();
    Click(IDC_BTN_OPEN);
    EXPECT_EQ(dlg->m_bPortOpen, 0);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), c.box);
    DestroyWindow();
  }
}

// ser2net with its device gone takes each connection and closes it; a port
// behind it may also close a moment after it opened.
TEST_F(RemoteWindowTest, AServerThatComesBackNoGoodIsTriedLessAndLessOften) {
  const struct Case {
    std::string scheme;
    int holdMs;
    int mostConnections;  // in 6 s
    int mostReopenings;
  } cases[] = {
      // Tried at 0, 1, 3 s: never opened.
      {"rfc2217", 0, 3, 0},
      {"tcp", 0, 3, 0},
      // Open after the trial's half second, lost again 0.2 s later, then
      // tried after 1 s, 2 s, 4 s: three openings in 6 s, not one a second.
      {"tcp", 700, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme + " " + std::to_string(c.holdMs));
    const qvtest::ReservedLocalPort reserved;
    const int port = reserved.Port();
    auto good = std::make_unique<qvtest::FakeRfc2217Server>(qvtest::FakeServerBehaviour{}, port);
    CreateWindow(c.scheme + "://127.0.0.1:" + std::to_string(port));
    Click(IDC_BTN_OPEN);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
    good.reset();
    ASSERT_TRUE(HintSays("串口已断开"));
    qvtest::DroppingListener comingBack(port, std::chrono::milliseconds(c.holdMs));
    int reopenings = 0;
    std::string hint = Text(IDC_EDIT_HINT);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (std::chrono::steady_clock::now() < end) {
      QTest::qWait(5);
      const std::string shown = Text(IDC_EDIT_HINT);
      if (shown != hint && shown == "串口已重新连接") ++reopenings;
      hint = shown;
    }
    EXPECT_GE(comingBack.Accepted(), 1);
    EXPECT_LE(comingBack.Accepted(), c.mostConnections);
    EXPECT_LE(reopenings, c.mostReopenings);
    if (c.holdMs == 0) {
      EXPECT_EQ(dlg->m_bPortOpen, 0);
    }
    EXPECT_TRUE(boxes.Texts().empty());
    DestroyWindow();
  }
}

// The line the combos show when the server is back is the one opened, even
// when the user changed it during the wait.
TEST_F(RemoteWindowTest, ALineChangedDuringTheWaitIsTheOneTheServerIsAskedForLast) {
  const qvtest::ReservedLocalPort reserved;
  const int port = reserved.Port();
  auto server = std::make_unique<qvtest::FakeRfc2217Server>(qvtest::FakeServerBehaviour{}, port);
  CreateWindow("rfc2217://127.0.0.1:" + std::to_string(port));
  Select(IDC_COMBO_BAUD, 3);  // 9600
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  server.reset();
  ASSERT_TRUE(HintSays("串口已断开"));
  Select(IDC_COMBO_BAUD, 9);  // 115200
  server = std::make_unique<qvtest::FakeRfc2217Server>(qvtest::FakeServerBehaviour{}, port);
  ASSERT_TRUE(HintSays("串口已重新连接"));
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  std::vector<std::uint8_t> lastRate;
  for (const std::vector<std::uint8_t>& request : server->Requests()) {
    if (!request.empty() && request[0] == 1) lastRate = request;  // SET-BAUDRATE
  }
  EXPECT_EQ(lastRate, (std::vector<std::uint8_t>{1, 0x00, 0x01, 0xC2, 0x00}));
  EXPECT_TRUE(server->Connected());
}

TEST_F(RemoteWindowTest, TheSettingsFilesPortMapListsAndOpensUnderTheVariable) {
  qvtest::FakeRfc2217Server nine({}), one({});
  qvtest::PseudoTerminal local;
  std::ofstream(qvtest::SettingsFolder() + "/Quilvan.ini")
      << "[PORTMAP]\r\nCOM9=" << nine.Url() << "\r\nCOM1=" << one.Url()
      << "\r\nCOM300=tcp://127.0.0.1:1\r\n";
  CreateWindow(local.SlavePath());  // QUILVANE_PORTS names COM1 too
  EXPECT_EQ(Widget<QComboBox>(IDC_COMBO_PORT)->toolTip().toStdString(),
            "COM1  " + local.SlavePath() + "\nCOM9  " + nine.Url());
  EXPECT_EQ(Text(IDC_EDIT_HINT), "当前系统中有2个串口:   COM1; COM9; ");
  Select(IDC_COMBO_PORT, 8);  // COM9
  Click(IDC_BTN_OPEN);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_TRUE(nine.Connected());
  EXPECT_FALSE(one.Connected());
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
