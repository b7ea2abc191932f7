// SPDX-License-Identifier: GPL-3.0-or-later
// Sending a file raw from the single-send page's message edit: its context
// menu item or Ctrl+Shift+F, the progress window not modal to the main
// window, the bytes on the wire and the sent counter, cancel, and a port that
// closes under a running send.
#include <poll.h>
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
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/gui/file_dialog.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/testkit/wait_until.h"

using namespace platform;

namespace {

// The device's side: reads what the program sends on a thread of its own
// while `reading` holds, as fast as it comes.
class DeviceReader {
 public:
  explicit DeviceReader(int master) : m_master(master) {
    // Started in the constructor's body, when all members are initialised, since Run uses them at
    // once.
    m_thread = std::thread([this] { Run(); });
  }
  ~DeviceReader() {
    // The flag must be set before the join, or Run would never leave its loop.
    m_stop = true;
    m_thread.join();
  }
  // While this is false the bytes stay in the pseudo terminal. Its buffer fills and the program's
  // writes have to wait, which is how the tests hold a send midway.
  void SetReading(bool reading) { m_reading = reading; }
  std::string Bytes() {
    // Returns a copy made under the lock, so a caller can compare it while the thread goes on
    // appending.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
  }

 private:
  void Run() {
    char block[4096];
    while (!m_stop) {
      pollfd fd{m_master, POLLIN, 0};
      // The 5 ms limit lets the loop notice m_stop and m_reading soon even when no data comes.
      // With reading off, poll is not called at all.
      if (!m_reading || poll(&fd, 1, 5) <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      const ssize_t n = read(m_master, block, sizeof block);
      // A failed or empty read is not an end: the loop tries again until m_stop is set.
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bytes.append(block, static_cast<size_t>(n));
    }
  }

  // Borrowed, not closed here. The readers are locals of the test bodies, so they are joined
  // before the fixture's device goes away.
  int m_master;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_reading{true};
  std::mutex m_mutex;
  std::string m_bytes;
  std::thread m_thread;
};

class FileSendTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    m_path = qvtest::SettingsFolder() + "/to_send.bin";
    CreateWindow(device.SlavePath());
    dlg->ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
    // The port is opened with a click on the window's button, as a user would do it, and the send
    // tests start from an open port.
    QTest::mouseClick(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
    // Stands in for the user's choice in the file dialog: it answers with m_path and keeps the
    // title for the test to check.
    SetFileDialogHook([this](const CFileDialog& dialog) -> std::optional<CString> {
      m_dialogTitle = dialog.Title();
      return CString(m_path.begin(), m_path.end());
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it is cleared first and cannot outlive it.
    SetFileDialogHook(nullptr);
    MainWindowFixture::TearDown();
    std::filesystem::remove(m_path);
  }

  std::string WriteFile(size_t size) {
    std::string bytes(size, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is 131 * 256 + 1, which gives 1. A block that is lost, doubled or moved therefore shows up
    // in the comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a send opens it.
    std::ofstream(m_path, std::ios::binary) << bytes;
    return bytes;
  }
  QPlainTextEdit* SendEdit() {
    return qobject_cast<QPlainTextEdit*>(
        dlg->m_pageSingle.GetDlgItem(res::tab1::IDC_EDIT_SENDTEXT)->GetWidget());
  }
  // A right click on the message edit and a click on the menu's item.
  void ChooseSendFile() {
    QWidget* viewport = SendEdit()->viewport();
    const QPoint at = viewport->rect().center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    // A simulated right click does not bring up a context menu on every platform. If no popup is
    // open by now, the context menu event is sent by hand.
    if (QApplication::activePopupWidget() == nullptr) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
      QApplication::sendEvent(viewport, &event);
    }
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // A failed ASSERT leaves only this helper, not the test, so the callers check Window() before
    // they use it.
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QString::fromUtf16(u"发送文件… (Ctrl+Shift+F)")) item = action;
    }
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    ASSERT_TRUE(EventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
  }
  // Null before a file is chosen and again after the window has closed, so ask for it anew instead
  // of keeping the pointer.
  files::TransferProgressWindow* Window() { return dlg->m_transferWindow.data(); }
  template <typename Predicate>
  bool EventsUntil(Predicate done) {
    // Qt events are handled before each check, because the window changes only when this thread
    // runs its events.
    return qvtest::WaitUntil([&] {
      QApplication::processEvents();
      return done();
    });
  }
  bool Ended() {
    return EventsUntil([this] {
      // The button reads 取消 while the send runs and 关闭 once it is over, whether it completed, was
      // cancelled or lost its port. Outcome() tells these apart.
      return Window() != nullptr && Window()->Button()->text() == QString::fromUtf16(u"关闭");
    });
  }
  std::string Outcome() { return Window()->OutcomeLabel()->text().toStdString(); }
  std::string SentCounter() { return qvtest::ToUtf8(dlg->m_editTxCount.GetWindowText()); }

  qvtest::PseudoTerminal device;
  std::string m_path;
  CString m_dialogTitle;
};

TEST_F(FileSendTest, TheMenuItemSendsTheFileWholeAndCountsIt) {
  const std::string file = WriteFile(100000);
  DeviceReader reader(device.Master());
  ChooseSendFile();
  EXPECT_EQ(qvtest::ToUtf8(m_dialogTitle), "发送文件");
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Window()->isModal());
  // Choosing the file only opens the window; nothing is sent until the start button is clicked.
  EXPECT_EQ(Window()->BytesLabel()->text().toStdString(), "0 / 100000");
  QTest::mouseClick(Window()->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "发送完成");
  EXPECT_EQ(Window()->BytesLabel()->text().toStdString(), "100000 / 100000");
  EXPECT_EQ(SentCounter(), "100000");
  // The counter can be complete while the last bytes still wait in the pseudo terminal, so the
  // reader gets time to catch up.
  ASSERT_TRUE(qvtest::WaitUntil([&] { return reader.Bytes().size() >= file.size(); }));
  // Compared inside EXPECT_TRUE so that a failure doesn't print 100000 bytes of binary data.
  EXPECT_TRUE(reader.Bytes() == file) << "lost, repeated or out of order";
  QTest::mouseClick(Window()->Button(), Qt::LeftButton);
  EXPECT_TRUE(EventsUntil([this] { return Window() == nullptr; })) << "关闭 closes it";
}

// A pause after every line: each line reaches the device on its own, at
// least the pause apart.
TEST_F(FileSendTest, ThePausePerLineSpacesTheLines) {
  std::ofstream(m_path, std::ios::binary) << "one\ntwo\nthree\n";
  DeviceReader reader(device.Master());
  QTest::keyClick(dlg->GetWidget(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(EventsUntil([this] { return Window() != nullptr; })) << "Ctrl+Shift+F";
  Window()->PauseChoice()->setCurrentIndex(1);
  Window()->PauseLength()->setValue(150);
  const auto start = std::chrono::steady_clock::now();
  QTest::mouseClick(Window()->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(Ended());
  // Three lines have two pauses between them, 2 * 150 = 300 ms. The clock starts before the click,
  // so the measured time can't fall short of them.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300))
      << "two pauses at least before the last line";
  // The lines are 4, 4 and 6 bytes with their line ends, 14 in all.
  ASSERT_TRUE(qvtest::WaitUntil([&] { return reader.Bytes().size() >= 14; }));
  EXPECT_EQ(reader.Bytes(), "one\ntwo\nthree\n");
  EXPECT_EQ(SentCounter(), "14");
}

// The device stops reading: the send waits, nothing is dropped; a cancel
// ends it, and what the counter says is exactly what the device gets.
TEST_F(FileSendTest, CancelMidwayStopsTheSendAndTheCounterMatchesTheWire) {
  // Two megabytes are far more than a pseudo terminal buffers, so the send can't finish while the
  // device isn't reading.
  const std::string file = WriteFile(2 * 1024 * 1024);
  DeviceReader reader(device.Master());
  reader.SetReading(false);
  ChooseSendFile();
  ASSERT_NE(Window(), nullptr);
  QTest::mouseClick(Window()->StartButton(), Qt::LeftButton);
  // Waits for the first counted bytes, so the cancel falls in the middle of the send and not
  // before it.
  ASSERT_TRUE(EventsUntil([this] { return SentCounter() != "0"; }));
  EXPECT_EQ(Window()->Button()->text().toStdString(), "取消");
  QTest::mouseClick(Window()->Button(), Qt::LeftButton);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "已取消");
  const size_t counted = std::stoul(SentCounter());
  EXPECT_GT(counted, 0u);
  EXPECT_LT(counted, file.size());
  reader.SetReading(true);
  ASSERT_TRUE(qvtest::WaitUntil([&] { return reader.Bytes().size() >= counted; }));
  // Leaves time for bytes beyond the counted ones to arrive; without the wait, a surplus could go
  // unseen by the next check.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(reader.Bytes().size(), counted);
  EXPECT_TRUE(reader.Bytes() == file.substr(0, counted));
}

// Closing the port under a send that waits for the device ends it at once.
TEST_F(FileSendTest, ClosingThePortEndsARunningSend) {
  WriteFile(2 * 1024 * 1024);
  DeviceReader reader(device.Master());
  reader.SetReading(false);
  ChooseSendFile();
  ASSERT_NE(Window(), nullptr);
  QTest::mouseClick(Window()->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(EventsUntil([this] { return SentCounter() != "0"; }));
  // The same button that opened the port closes it, and m_bPortOpen is expected to be 0 as soon as
  // the click returns.
  QTest::mouseClick(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
  EXPECT_EQ(dlg->m_bPortOpen, 0);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(Outcome(), "串口已关闭");
  reader.SetReading(true);
}

// Closing the main window while a send runs ends it without a hang.
TEST_F(FileSendTest, DestroyingTheMainWindowEndsARunningSend) {
  WriteFile(2 * 1024 * 1024);
  DeviceReader reader(device.Master());
  reader.SetReading(false);
  ChooseSendFile();
  ASSERT_NE(Window(), nullptr);
  QTest::mouseClick(Window()->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(EventsUntil([this] { return SentCounter() != "0"; }));
  // The send is still waiting for the device here, so this call has to end it by itself; reading
  // resumes only afterwards.
  DestroyWindow();
  reader.SetReading(true);
}

}  // namespace
