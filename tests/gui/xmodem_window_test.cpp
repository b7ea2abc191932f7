// SPDX-License-Identifier: GPL-3.0-or-later
// XMODEM and YMODEM from the single-send page's menu against lrzsz on the
// device's side of a pseudo-terminal: a send byte for byte, a batch
// received into a folder with the overwrite question, the receive area kept
// free of the protocol's bytes, the XON/XOFF refusal, cancel, and a far side
// that dies mid-transfer.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/testkit/wait_until.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// An lrzsz program whose standard input and output are the device's side of
// the pty, started in `folder`; it dies with the thread that started it.
class LrzszPeer {
 public:
  LrzszPeer(int master, const fs::path& folder, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string err = (folder / "lrzsz.err").string();
    const std::string dir = folder.string();
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      dup2(master, STDIN_FILENO);
      dup2(master, STDOUT_FILENO);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errFd >= 0) dup2(errFd, STDERR_FILENO);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~LrzszPeer() { Kill(); }
  LrzszPeer(const LrzszPeer&) = delete;
  LrzszPeer& operator=(const LrzszPeer&) = delete;

  // The exit status once it ended within `limit`; -1 when it still runs.
  int WaitExit(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    int status = -1;
    const bool ended = qvtest::WaitUntil(
        [&] {
          QApplication::processEvents();
          return m_pid <= 0 || waitpid(m_pid, &status, WNOHANG) == m_pid;
        },
        static_cast<int>(limit.count()));
    if (!ended) return -1;
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed + i / 251) & 0xFF);
  return bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class XmodemWindowTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    m_root = fs::path(qvtest::SettingsFolder()) / "xmodem";
    fs::remove_all(m_root);
    fs::create_directories(m_root / "far");
    fs::create_directories(m_root / "near");
    CreateWindow(device.SlavePath());
    dlg->ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
    OpenPort();
    SetFileDialogHook([this](const CFileDialog& dialog) -> std::optional<CString> {
      m_dialogFlags = dialog.Flags();
      return CString(m_pick.begin(), m_pick.end());
    });
    SetMessageBoxHook([this](const CString& text, UINT type) {
      m_boxes.push_back(qvtest::ToUtf8(text));
      if ((type & MB_YESNO) == 0) return IDOK;
      const bool yes = !m_overwriteAnswers.empty() && m_overwriteAnswers.front();
      if (!m_overwriteAnswers.empty()) m_overwriteAnswers.erase(m_overwriteAnswers.begin());
      return yes ? IDYES : IDNO;
    });
  }
  void TearDown() override {
    SetFileDialogHook(nullptr);
    SetMessageBoxHook(nullptr);
    MainWindowFixture::TearDown();
    fs::remove_all(m_root);
  }

  void OpenPort() {
    QTest::mouseClick(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }
  QPlainTextEdit* SendEdit() {
    return qobject_cast<QPlainTextEdit*>(
        dlg->m_pageSingle.GetDlgItem(res::tab1::IDC_EDIT_SENDTEXT)->GetWidget());
  }
  // A right click on the message edit and a click on the menu's item.
  void Choose(const char16_t* caption) {
    QWidget* viewport = SendEdit()->viewport();
    const QPoint at = viewport->rect().center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    if (QApplication::activePopupWidget() == nullptr) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
      QApplication::sendEvent(viewport, &event);
    }
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QString::fromUtf16(caption)) item = action;
    }
    ASSERT_NE(item, nullptr) << QString::fromUtf16(caption).toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    ASSERT_TRUE(EventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
  }
  files::TransferProgressWindow* Window() { return dlg->m_transferWindow.data(); }
  template <typename Predicate>
  bool EventsUntil(Predicate done, int limitMs = 60000) {
    return qvtest::WaitUntil(
        [&] {
          QApplication::processEvents();
          return done();
        },
        limitMs);
  }
  bool Ended() {
    return EventsUntil([this] {
      return Window() != nullptr && Window()->Button()->text() == QString::fromUtf16(u"关闭");
    });
  }
  std::string Outcome() { return Window()->OutcomeLabel()->text().toStdString(); }
  std::string Received() {
    return qvtest::ToUtf8(dlg->GetDlgItem(res::IDC_EDIT_RECV)->GetWindowText());
  }
  void Start() {
    ASSERT_NE(Window(), nullptr);
    QTest::mouseClick(Window()->StartButton(), Qt::LeftButton);
  }
  // After a transfer: text from the device shows in the receive area again.
  void ExpectTheAreaShowsText() {
    device.Write("after\r\n");
    EXPECT_TRUE(EventsUntil([this] { return Received().find("after") != std::string::npos; }, 5000))
        << Received();
  }

  qvtest::PseudoTerminal device;
  fs::path m_root;
  std::string m_pick;
  DWORD m_dialogFlags = 0;
  std::vector<std::string> m_boxes;
  std::vector<bool> m_overwriteAnswers;
};

TEST_F(XmodemWindowTest, XmodemOneKSendReachesRxByteForByte) {
  const std::string file = Pattern(50000, 7);
  WriteFile(m_root / "near" / "image.bin", file);
  m_pick = (m_root / "near" / "image.bin").string();
  LrzszPeer rx(device.Master(), m_root / "far", {"/usr/bin/rx", "-b", "got.bin"});
  Choose(u"XMODEM 发送…");
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Window()->BlockSizeChoice()->isHidden());
  EXPECT_TRUE(Window()->CheckChoice()->isHidden()) << "a send has no check to choose";
  Window()->BlockSizeChoice()->setCurrentIndex(1);  // 1K
  Start();
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "传输完成");
  EXPECT_EQ(rx.WaitExit(), 0);
  // XMODEM pads the last block: the file comes whole, then padding.
  const std::string got = ReadFile(m_root / "far" / "got.bin");
  ASSERT_GE(got.size(), file.size());
  EXPECT_TRUE(got.substr(0, file.size()) == file);
  EXPECT_EQ(got.size() % 1024, 0u) << "1K blocks";
  EXPECT_EQ(dlg->m_transferOptions.longBlocks, 1) << "the choice is kept";
  EXPECT_EQ(Received(), "") << "the receiver's C, ACKs and the like are not text";
  ExpectTheAreaShowsText();
}

TEST_F(XmodemWindowTest, YmodemReceiveOfTwoFilesAsksBeforeOverwriting) {
  const std::string first = Pattern(3000, 1), second = Pattern(70000, 2);
  WriteFile(m_root / "far" / "kept.txt", first);
  WriteFile(m_root / "far" / "fresh.bin", second);
  WriteFile(m_root / "near" / "kept.txt", "mine");
  WriteFile(m_root / "near" / "fresh.bin", "old");
  m_pick = (m_root / "near").string();
  m_overwriteAnswers = {true};
  LrzszPeer sb(device.Master(), m_root / "far", {"/usr/bin/sb", "fresh.bin"});
  Choose(u"YMODEM 接收…");
  EXPECT_TRUE(m_dialogFlags & OFN_PICKFOLDER);
  Start();
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "传输完成");
  EXPECT_EQ(ReadFile(m_root / "near" / "fresh.bin"), second) << "answered yes: replaced";
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(m_boxes[0].find("fresh.bin"), std::string::npos) << m_boxes[0];
  EXPECT_EQ(sb.WaitExit(), 0);
  EXPECT_EQ(Received(), "") << "the batch's blocks are not text";
  QTest::mouseClick(Window()->Button(), Qt::LeftButton);
  ASSERT_TRUE(EventsUntil([this] { return Window() == nullptr; }));

  // A second batch: the existing file is refused, and it stays as it was.
  m_overwriteAnswers = {false};
  LrzszPeer again(device.Master(), m_root / "far", {"/usr/bin/sb", "kept.txt", "fresh.bin"});
  Choose(u"YMODEM 接收…");
  Start();
  ASSERT_TRUE(Ended());
  EXPECT_EQ(ReadFile(m_root / "near" / "kept.txt"), "mine") << "answered no: left alone";
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_NE(m_boxes[1].find("kept.txt"), std::string::npos) << m_boxes[1];
  EXPECT_NE(Outcome(), "传输完成");
  again.WaitExit(std::chrono::seconds(30));
  ExpectTheAreaShowsText();
}

TEST_F(XmodemWindowTest, XonXoffFlowControlRefusesEveryProtocol) {
  dlg->m_lineControl.flowControl = static_cast<int>(SerialFlowControl::kXonXoff);
  m_pick = (m_root / "near").string();
  for (const char16_t* item :
       {u"XMODEM 发送…", u"YMODEM 发送…", u"XMODEM 接收…", u"YMODEM 接收…"}) {
    m_boxes.clear();
    Choose(item);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0],
              "XON/XOFF 流控会吞掉数据中的 0x11 和 0x13，无法进行二进制传输。"
              "请在线路控制条中改为无流控或 RTS/CTS。");
    EXPECT_EQ(Window(), nullptr);
  }
}

TEST_F(XmodemWindowTest, CancelDuringAYmodemSendEndsBothSidesAndThePortGoesOn) {
  WriteFile(m_root / "near" / "big.bin", Pattern(4 * 1024 * 1024, 3));
  m_pick = (m_root / "near" / "big.bin").string() + "\n";
  LrzszPeer rb(device.Master(), m_root / "far", {"/usr/bin/rb"});
  Choose(u"YMODEM 发送…");
  EXPECT_TRUE(m_dialogFlags & OFN_ALLOWMULTISELECT);
  Start();
  ASSERT_TRUE(EventsUntil([this] { return fs::exists(m_root / "far" / "big.bin"); }));
  QTest::mouseClick(Window()->Button(), Qt::LeftButton);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "传输已取消");
  EXPECT_NE(rb.WaitExit(std::chrono::seconds(20)), -1) << "CAN CAN ends rb";
  ExpectTheAreaShowsText();
}

TEST_F(XmodemWindowTest, AFarSideKilledMidTransferEndsWithTheSessionsMessage) {
  WriteFile(m_root / "near" / "big.bin", Pattern(4 * 1024 * 1024, 4));
  m_pick = (m_root / "near" / "big.bin").string();
  LrzszPeer rx(device.Master(), m_root / "far", {"/usr/bin/rx", "got.bin"});
  Choose(u"XMODEM 发送…");
  Window()->Retries()->setValue(1);  // 2 x 10 s at most for the silence
  Start();
  ASSERT_TRUE(EventsUntil([this] { return fs::exists(m_root / "far" / "got.bin"); }));
  rx.Kill();
  ASSERT_TRUE(Ended());
  EXPECT_NE(Outcome().find("无应答"), std::string::npos) << Outcome();
}

}  // namespace
