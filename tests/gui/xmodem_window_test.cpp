// SPDX-License-Identifier: GPL-3.0-or-later
// XMODEM and YMODEM from the single-send page's menu against lrzsz on the
// far side of a cable to the window's pseudo-terminal: a send byte for byte, a batch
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
#include "tests/transfer/lrzsz_peer.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Drives real transfers between the main window and lrzsz, with the dialogs answered by hooks
// instead of a user. SetUp opens the port on the peer's terminal; a test then sets m_pick, picks a
// menu item with Choose, presses the start button through Start and waits in Ended. The hooks take
// their answers from m_pick and m_overwriteAnswers and leave what they saw in m_dialogFlags and
// m_boxes, so the answers must be in place before Choose or Start. Waits on the window go through
// EventsUntil, which keeps its events running meanwhile.
std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // 131 is odd, so without the i / 251 term the bytes would repeat every 256 and neighbouring
  // blocks would be equal. With it, the byte at 1024 is 4 more than the byte at 0 (1024 / 251 =
  // 4), so a repeated or swapped block shows in the comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed + i / 251) & 0xFF);
  return bytes;
}

// A file that is missing reads as an empty string, so compare with non-empty contents to prove
// that it exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are on file before a
  // transfer can open it.
  std::ofstream(path, std::ios::binary) << bytes;
}

class XmodemWindowTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    m_root = fs::path(qvtest::SettingsFolder()) / "xmodem";
    // An aborted earlier run may have left files here, and a leftover would bring up an overwrite
    // question that a test does not expect.
    fs::remove_all(m_root);
    fs::create_directories(m_root / "near");
    ASSERT_TRUE(peer.Ok());
    CreateWindow(peer.SlavePath());
    dlg->ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
    OpenPort();
    SetFileDialogHook([this](const CFileDialog& dialog) -> std::optional<CString> {
      // The flags are kept because they are the only trace of which kind of dialog the menu item
      // asked for.
      m_dialogFlags = dialog.Flags();
      return CString(m_pick.begin(), m_pick.end());
    });
    SetMessageBoxHook([this](const CString& text, UINT type) {
      m_boxes.push_back(qvtest::ToUtf8(text));
      if ((type & MB_YESNO) == 0) return IDOK;
      // Each yes/no question uses up one answer from the front. With none left the answer is no,
      // so an unexpected question never lets a file be overwritten.
      const bool yes = !m_overwriteAnswers.empty() && m_overwriteAnswers.front();
      if (!m_overwriteAnswers.empty()) m_overwriteAnswers.erase(m_overwriteAnswers.begin());
      return yes ? IDYES : IDNO;
    });
  }
  void TearDown() override {
    // Both hooks hold `this`, so they have to be gone before the fixture is destroyed.
    SetFileDialogHook(nullptr);
    SetMessageBoxHook(nullptr);
    MainWindowFixture::TearDown();
    fs::remove_all(m_root);
  }

  // A failed ASSERT leaves only this helper, not SetUp; googletest then skips the test body,
  // because the failure is fatal.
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
    // Mouse events of a scroll area belong to its viewport, not to the edit itself.
    QWidget* viewport = SendEdit()->viewport();
    const QPoint at = viewport->rect().center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    // The synthetic click does not have to bring up a context menu. The event is sent by hand only
    // when no popup is open, so that the menu does not open twice.
    if (QApplication::activePopupWidget() == nullptr) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
      QApplication::sendEvent(viewport, &event);
    }
    // This works only while the menu is shown without a nested event loop: control has to come
    // back here with the popup still open.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QString::fromUtf16(caption)) item = action;
    }
    ASSERT_NE(item, nullptr) << QString::fromUtf16(caption).toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    // Callers look at Window(), m_boxes and m_dialogFlags right after Choose, so it returns only
    // when the menu is gone.
    ASSERT_TRUE(EventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
  }
  // Null until a transfer window opens and again once it has closed, so check it before going
  // through it.
  files::TransferProgressWindow* Window() { return dlg->m_transferWindow.data(); }
  template <typename Predicate>
  bool EventsUntil(Predicate done, int limitMs = 60000) {
    // Events run before each look at the predicate, since the window can only make progress while
    // this thread handles them.
    return qvtest::WaitUntil(
        [&] {
          QApplication::processEvents();
          return done();
        },
        limitMs);
  }
  // The same button cancels a running transfer and closes the window of a finished one, so its
  // caption tells the two apart. True says only that the transfer is over; Outcome tells how.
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
    ASSERT_TRUE(peer.WriteAsProgram("after\r\n"));
    EXPECT_TRUE(EventsUntil([this] { return Received().find("after") != std::string::npos; }, 5000))
        << Received();
  }

  // lrzsz on the far end of a cable whose near end the window opens.
  qvtest::LrzszPeer peer;
  fs::path m_root;
  // What the file dialog hook returns: a file to send, or the folder that receives.
  std::string m_pick;
  DWORD m_dialogFlags = 0;
  std::vector<std::string> m_boxes;
  std::vector<bool> m_overwriteAnswers;
};

// A file the peer does not have reads as empty, like one without bytes.
std::string Far(const qvtest::LrzszPeer& peer, const std::string& name) {
  return peer.FileBytes(name).value_or("");
}

// -1 stands for a peer that gave no exit status within the limit, so a test can tell a hang from
// an error code.
int ExitOf(qvtest::LrzszPeer& peer, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  return peer.Wait(limit).value_or(-1);
}

TEST_F(XmodemWindowTest, XmodemOneKSendReachesRxByteForByte) {
  const std::string file = Pattern(50000, 7);
  WriteFile(m_root / "near" / "image.bin", file);
  m_pick = (m_root / "near" / "image.bin").string();
  Choose(u"XMODEM 发送…");
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Window()->BlockSizeChoice()->isHidden());
  EXPECT_TRUE(Window()->CheckChoice()->isHidden()) << "a send has no check to choose";
  Window()->BlockSizeChoice()->setCurrentIndex(1);  // 1K
  Start();
  // The receiver starts once the sender waits for it: what it says before
  // the transfer runs is the device's text, shown like any other.
  ASSERT_TRUE(peer.Start({"rx", "-b", "got.bin"}));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "传输完成");
  EXPECT_EQ(ExitOf(peer), 0) << peer.ErrorOutput();
  // XMODEM pads the last block: the file comes whole, then padding.
  const std::string got = Far(peer, "got.bin");
  ASSERT_GE(got.size(), file.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print 50000 bytes of binary data.
  EXPECT_TRUE(got.substr(0, file.size()) == file);
  // 1K blocks, and a tail of 896 bytes or less in 128-byte blocks.
  EXPECT_LT(got.size() - file.size(), 128u) << "padded by less than a short block";
  // 48 blocks of 1024 carry 49152 bytes; the 848 left over need seven blocks of 128 (896). That
  // makes 50048 bytes, 48 of them padding.
  EXPECT_EQ(got.size(), 48u * 1024 + 7 * 128);
  EXPECT_EQ(dlg->m_transferOptions.longBlocks, 1) << "the choice is kept";
  EXPECT_EQ(Received(), "") << "the receiver's C, ACKs and the like are not text";
  ExpectTheAreaShowsText();
}

TEST_F(XmodemWindowTest, YmodemReceiveOfTwoFilesAsksBeforeOverwriting) {
  const std::string first = Pattern(3000, 1), second = Pattern(70000, 2);
  ASSERT_TRUE(peer.PutFile("kept.txt", first));
  ASSERT_TRUE(peer.PutFile("fresh.bin", second));
  WriteFile(m_root / "near" / "kept.txt", "mine");
  WriteFile(m_root / "near" / "fresh.bin", "old");
  m_pick = (m_root / "near").string();
  // One answer is enough: kept.txt lies ready on the far side too, but this batch sends only
  // fresh.bin.
  m_overwriteAnswers = {true};
  ASSERT_TRUE(peer.Start({"sb", "fresh.bin"}));
  Choose(u"YMODEM 接收…");
  EXPECT_TRUE(m_dialogFlags & OFN_PICKFOLDER);
  Start();
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "传输完成");
  // An exact match, unlike the XMODEM send: YMODEM's header block carries the file's length, so
  // the padding of the last block can be cut off.
  EXPECT_EQ(ReadFile(m_root / "near" / "fresh.bin"), second) << "answered yes: replaced";
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(m_boxes[0].find("fresh.bin"), std::string::npos) << m_boxes[0];
  EXPECT_EQ(ExitOf(peer), 0) << peer.ErrorOutput();
  EXPECT_EQ(Received(), "") << "the batch's blocks are not text";
  QTest::mouseClick(Window()->Button(), Qt::LeftButton);
  // The old window must be gone before the next batch, or Ended would find its close button and
  // return at once.
  ASSERT_TRUE(EventsUntil([this] { return Window() == nullptr; }));

  // A second batch: the existing file is refused, and it stays as it was.
  m_overwriteAnswers = {false};
  ASSERT_TRUE(peer.Start({"sb", "kept.txt", "fresh.bin"}));
  Choose(u"YMODEM 接收…");
  Start();
  ASSERT_TRUE(Ended());
  EXPECT_EQ(ReadFile(m_root / "near" / "kept.txt"), "mine") << "answered no: left alone";
  // One box from the first batch and one for kept.txt: after the refusal there is no question
  // about fresh.bin.
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_NE(m_boxes[1].find("kept.txt"), std::string::npos) << m_boxes[1];
  EXPECT_NE(Outcome(), "传输完成");
  // The exit code does not matter here; sb only has to be off the line before the device's text is
  // tested.
  ExitOf(peer, std::chrono::seconds(30));
  ExpectTheAreaShowsText();
}

TEST_F(XmodemWindowTest, XonXoffFlowControlRefusesEveryProtocol) {
  dlg->m_lineControl.flowControl = static_cast<int>(SerialFlowControl::kXonXoff);
  m_pick = (m_root / "near").string();
  for (const char16_t* item :
       {u"XMODEM 发送…", u"YMODEM 发送…", u"XMODEM 接收…", u"YMODEM 接收…"}) {
    // Emptied for each menu item, so that the one box found belongs to this choice.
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
  // 4 MiB keep the transfer running long enough for the cancel to fall in the middle of it.
  WriteFile(m_root / "near" / "big.bin", Pattern(4 * 1024 * 1024, 3));
  // This dialog allows several files, so the pick ends in a newline, unlike the bare path of the
  // XMODEM sends.
  m_pick = (m_root / "near" / "big.bin").string() + "\n";
  ASSERT_TRUE(peer.Start({"rb"}));
  Choose(u"YMODEM 发送…");
  EXPECT_TRUE(m_dialogFlags & OFN_ALLOWMULTISELECT);
  Start();
  // Once rb has created the file, the header block has been accepted and the cancel meets a
  // session under way.
  ASSERT_TRUE(EventsUntil([this] { return peer.FileBytes("big.bin").has_value(); }));
  QTest::mouseClick(Window()->Button(), Qt::LeftButton);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "传输已取消");
  EXPECT_NE(ExitOf(peer, std::chrono::seconds(20)), -1) << "CAN CAN ends rb";
  ExpectTheAreaShowsText();
}

TEST_F(XmodemWindowTest, AFarSideKilledMidTransferEndsWithTheSessionsMessage) {
  WriteFile(m_root / "near" / "big.bin", Pattern(4 * 1024 * 1024, 4));
  m_pick = (m_root / "near" / "big.bin").string();
  ASSERT_TRUE(peer.Start({"rx", "got.bin"}));
  Choose(u"XMODEM 发送…");
  Window()->Retries()->setValue(1);  // 2 x 10 s at most for the silence
  Start();
  // Mid-transfer: blocks have reached the file.
  ASSERT_TRUE(
      EventsUntil([this] { return peer.FileBytes("got.bin").value_or("").size() >= 65536; }));
  // Only the process dies. The window's port stays open, so what it meets is silence, and the
  // session has to end by its own timeouts, well inside the 60 s of Ended.
  peer.Kill();
  ASSERT_TRUE(Ended());
  EXPECT_NE(Outcome().find("无应答"), std::string::npos) << Outcome();
}

}  // namespace
