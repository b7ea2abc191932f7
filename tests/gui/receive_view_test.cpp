// SPDX-License-Identifier: GPL-3.0-or-later
// The receive area's options, chosen through its context menu with real
// clicks: what each one changes on screen and in what is sent, that the
// settings file keeps it across a restart, and that a user who chooses
// nothing sees the first behaviour (200 lines, GBK, sequences shown, no
// stamps) and gets no new section in the file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/quilvane_dlg.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/profile.h"
#include "receive/line_stamps.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "send/ansi_text.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"

using namespace platform;
using namespace res;
namespace fs = std::filesystem;

namespace {

const QString kKeep200 = u"保留200行"_qs;
const QString kKeep10k = u"保留1万行"_qs;
const QString kKeep100k = u"保留10万行"_qs;
const QString kGbk = u"GBK编码"_qs;
const QString kUtf8 = u"UTF-8编码"_qs;
const QString kGb18030 = u"GB18030编码"_qs;
const QString kRemoveEscapes = u"去除终端控制符"_qs;
const QString kTimeStamps = u"显示时间戳"_qs;
const QString kFind = u"查找 (Ctrl+F)"_qs;

class ReceiveViewTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "qv_receive_view_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    setenv("QUILVANE_SETTINGS_DIR", folder.c_str(), 1);
    Start();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    setenv("QUILVANE_SETTINGS_DIR", qvtest::SettingsFolder().c_str(), 1);
    fs::remove_all(folder);
    send::SetPayloadCodePage(CodePage::kCp936);
  }

  void Start() {
    CreateWindow(device.SlavePath());
    dlg->ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
    QTest::mouseClick(dlg->GetDlgItem(IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }
  void Restart() {
    DestroyWindow();  // saves the settings file
    Start();
  }
  std::u16string Key(std::u16string_view key) {
    return GetProfileString(u"RECEIVE_VIEW", key, u"(none)", 64, (folder / "Quilvan.ini").string());
  }

  QPlainTextEdit* Area() {
    return qobject_cast<QPlainTextEdit*>(dlg->GetDlgItem(IDC_EDIT_RECV)->GetWidget());
  }
  CString Received() { return dlg->GetDlgItem(IDC_EDIT_RECV)->GetWindowText(); }

  // The context menu as a right click on the area opens it.
  QMenu* OpenMenu() {
    QWidget* viewport = Area()->viewport();
    const QPoint at = viewport->rect().center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    if (QApplication::activePopupWidget() == nullptr) {
      // Platforms that open it on release, or not from a synthetic click.
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
      QApplication::sendEvent(viewport, &event);
    }
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  static QAction* Item(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
  // Opens the menu and clicks the item.
  void Choose(const QString& text) {
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    QAction* action = Item(menu, text);
    ASSERT_NE(action, nullptr) << text.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    ASSERT_TRUE(qvtest::WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
  }
  // The checked items of the menu that are the receive area's options, in
  // order (the line strip's item is the strip's, tested with it).
  QStringList Checked() {
    QMenu* menu = OpenMenu();
    QStringList checked;
    if (menu == nullptr) return checked;
    for (QAction* action : menu->actions()) {
      if (action->isChecked() && action->text() != u"显示线路控制条"_qs) checked << action->text();
    }
    menu->close();
    return checked;
  }

  // One batch of a single gather, as the reader hands it over.
  void Batch(const std::string& bytes) { Gathers({{bytes, std::chrono::system_clock::now()}}); }

  // One batch of gathers, each read at its own time.
  void Gathers(
      const std::vector<std::pair<std::string, std::chrono::system_clock::time_point>>& parts) {
    {
      std::lock_guard<std::mutex> lock(dlg->m_serial.m_rxMutex);
      for (const auto& [bytes, at] : parts) {
        if (dlg->m_serial.m_rxRing.count == 0) {
          dlg->m_serial.m_rxReadTimes.Start(at);
        } else {
          dlg->m_serial.m_rxReadTimes.Add(dlg->m_serial.m_rxRing.count, at);
        }
        for (char c : bytes) ASSERT_TRUE(dlg->m_serial.m_rxRing.Push(static_cast<uint8_t>(c)));
      }
    }
    dlg->SendMessage(WM_COMM_RXDATA);
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  fs::path folder;
};

TEST_F(ReceiveViewTest, TheMenuOffersTheOptionsAfterTheEditsOwnWithTheFirstBehaviourChecked) {
  QMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  menu->close();
  const qsizetype selectAll = texts.indexOf(QRegularExpression(u"全选\\tCtrl\\+A"_qs));
  ASSERT_GE(selectAll, 0) << texts.join(u'|').toStdString();
  const QStringList ours = {kKeep200, kKeep10k,       kKeep100k,   kGbk, kUtf8,
                            kGb18030, kRemoveEscapes, kTimeStamps, kFind};
  qsizetype after = selectAll;
  for (const QString& text : ours) {
    const qsizetype at = texts.indexOf(text);
    EXPECT_GT(at, after) << text.toStdString();
    after = at;
  }
  EXPECT_EQ(Checked(), QStringList({kKeep200, kGbk}));
  // As a dialog's menu draws them: a mark where an item is checked, and no
  // empty box beside the others.
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  for (const QString& text : {kKeep10k, kUtf8, kRemoveEscapes, kTimeStamps, kFind}) {
    EXPECT_FALSE(Item(menu, text)->isCheckable()) << text.toStdString();
  }
  EXPECT_TRUE(Item(menu, kKeep200)->isCheckable());
  menu->close();

  // Unchanged, the design's rule and code page hold and the file gets no
  // section of ours.
  std::string lines;
  for (int i = 0; i < 201; ++i) lines += "\xC4\xE3\r\n";
  Batch(lines);
  EXPECT_EQ(Received(), u"");
  Batch("\x1B[1m\xC4");
  Batch("\xE3");
  EXPECT_EQ(Received(), u"\x1B[1m你");
  DestroyWindow();
  EXPECT_EQ(Key(u"HISTORY_LINES"), u"(none)");
  EXPECT_EQ(Key(u"CODE_PAGE"), u"(none)");
}

// Each option, chosen by a click, changes what the area shows, is checked
// in the menu, is written to its key, and is in force after a restart.
TEST_F(ReceiveViewTest, EachOptionShowsItsEffectAndIsKeptAcrossARestart) {
  struct Case {
    QString item;
    std::vector<std::string> batches;
    QString shownPattern;  // the whole text of the area
    std::u16string key;
    std::u16string value;
  };
  std::string lines300;
  for (int i = 0; i < 300; ++i) lines300 += "line " + std::to_string(i) + "\r\n";
  const Case cases[] = {
      {kUtf8, {"\xE4\xBD", "\xA0\r\n\xF0\x9F", "\x98\x80"}, u"^你\\n😀$"_qs, u"CODE_PAGE", u"65001"},
      {kGb18030, {"\x94\x39", "\xFC\x36\xC4\xE3"}, u"^😀你$"_qs, u"CODE_PAGE", u"54936"},
      {kRemoveEscapes,
       {"\x1B[1;3", "2mOK\x1B]0;title\x07", "\x1B[0m done"},
       u"^OK done$"_qs,
       u"REMOVE_ESCAPES",
       u"1"},
      {kTimeStamps,
       {"first\r\nsec", "ond\r\n"},
       u"^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] first\\n\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] second\\n$"_qs,
       u"TIME_STAMPS",
       u"1"},
      {kKeep10k, {lines300}, u"^line 0\\n(.|\\n)*line 299\\n$"_qs, u"HISTORY_LINES", u"10000"},
      {kKeep100k, {lines300}, u"^line 0\\n(.|\\n)*line 299\\n$"_qs, u"HISTORY_LINES", u"100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toStdString());
    Choose(c.item);
    EXPECT_TRUE(Checked().contains(c.item));
    for (const std::string& batch : c.batches) Batch(batch);
    const QString shown = QString::fromStdU16String(Received()).replace(u"\r\n"_qs, u"\n"_qs);
    EXPECT_TRUE(QRegularExpression(c.shownPattern).match(shown).hasMatch()) << shown.toStdString();
    Restart();
    EXPECT_EQ(Key(c.key), c.value);
    EXPECT_TRUE(Checked().contains(c.item)) << "read back at start-up";
    // Back to the first behaviour for the next case: the keys follow.
    const QString first = c.key == u"CODE_PAGE"       ? kGbk
                          : c.key == u"HISTORY_LINES" ? kKeep200
                                                      : c.item;
    Choose(first);
    EXPECT_EQ(Checked(), QStringList({kKeep200, kGbk}));
    Restart();
    EXPECT_EQ(Checked(), QStringList({kKeep200, kGbk}));
    EXPECT_NE(Key(c.key), c.value);
    QTest::mouseClick(dlg->GetDlgItem(IDC_BTN_CLEAR)->GetWidget(), Qt::LeftButton);
  }
}

// A batch of a fast stream brings several gathers: each line is stamped
// with the time of the gather that brought its first character.
TEST_F(ReceiveViewTest, TimeStampsFollowTheGathersOfABatch) {
  Choose(kTimeStamps);
  const auto t0 = std::chrono::system_clock::now();
  const auto t1 = t0 + std::chrono::milliseconds(16);
  const auto t2 = t0 + std::chrono::milliseconds(532);
  Gathers({{"first\r\nsec", t0}, {"ond\r\nthird\r\n", t1}, {"fourth\r\n", t2}});
  const std::u16string stamp0 = receive::LineStamp(t0);
  const std::u16string stamp1 = receive::LineStamp(t1);
  const std::u16string stamp2 = receive::LineStamp(t2);
  EXPECT_EQ(Received(), stamp0 + u"first\r\n" + stamp0 + u"second\r\n" + stamp1 + u"third\r\n" +
                            stamp2 + u"fourth\r\n");
}

// With lines kept, the oldest whole lines go as new ones come, and the
// count stays at the number kept.
TEST_F(ReceiveViewTest, KeptLinesDropTheOldestFirst) {
  Choose(kKeep10k);
  std::string batch;
  int next = 0;
  for (int round = 0; round < 4; ++round) {
    batch.clear();
    for (int i = 0; i < 2600; ++i) batch += "n" + std::to_string(next++) + "\r\n";
    Batch(batch);
  }
  auto* recv = static_cast<CEdit*>(dlg->GetDlgItem(IDC_EDIT_RECV));
  EXPECT_EQ(recv->GetLineCount(), 10000);
  const CString text = Received();
  // 10 400 lines came: the first 401 went (the empty line after the last
  // break is one of the 10 000).
  EXPECT_EQ(text.substr(0, 7), u"n401\r\nn");
  EXPECT_EQ(text.substr(text.size() - 8), u"n10399\r\n");
}

// Hex display has no line breaks: whatever is kept, it empties the area at
// line 201 as the first behaviour does.
TEST_F(ReceiveViewTest, HexDisplayKeepsTheTwoHundredLineRule) {
  Choose(kKeep100k);
  QTest::mouseClick(dlg->GetDlgItem(IDC_CHECK_HEXDISP)->GetWidget(), Qt::LeftButton);
  ASSERT_EQ(static_cast<CButton*>(dlg->GetDlgItem(IDC_CHECK_HEXDISP))->GetCheck(), 1);
  auto* recv = static_cast<CEdit*>(dlg->GetDlgItem(IDC_EDIT_RECV));
  int batches = 0;
  while (!Received().empty() || batches == 0) {
    Batch(std::string(64, 'x'));
    ++batches;
    ASSERT_LE(recv->GetLineCount(), 200);
    ASSERT_LT(batches, 100000);
  }
  EXPECT_GT(batches, 10) << "the area filled before it was emptied";
}

// The chosen code page is the one payloads are sent in.
TEST_F(ReceiveViewTest, TheSingleSendPageSendsInTheChosenCodePage) {
  struct Case {
    QString item;
    std::string bytes;  // of "你€"
  };
  const Case cases[] = {
      {kUtf8, "\xE4\xBD\xA0\xE2\x82\xAC"},
      {kGb18030, "\xC4\xE3\xA2\xE3"},
      {kGbk, "\xC4\xE3\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toStdString());
    Choose(c.item);
    QWidget* edit = dlg->m_pageSingle.GetDlgItem(tab1::IDC_EDIT_SENDTEXT)->GetWidget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(u"你€"_qs);  // typed through the input method
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(dlg->m_pageSingle.GetDlgItem(tab1::IDC_BTN_SEND)->GetWidget(),
                      Qt::LeftButton);
    EXPECT_EQ(device.Read(c.bytes.size()), c.bytes);
  }
}

// Ctrl+F finds forward and backward and holds the view on the hit while
// text comes; Escape follows the text again.
TEST_F(ReceiveViewTest, FindHoldsTheHitWhileTextComesAndEscapeFollowsAgain) {
  Batch("alpha one\r\nbeta\r\nalpha two\r\ngamma\r\n");
  Area()->setFocus();
  QTest::keyClick(Area(), Qt::Key_F, Qt::ControlModifier);
  auto* edit = qobject_cast<detail::MultiLineEdit*>(Area());
  QWidget* box = edit->FindBox();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(edit->Following());
  QTest::keyClicks(box, "alpha");
  struct Step {
    Qt::KeyboardModifiers modifiers;
    int hitAt;  // where the selected hit starts
  };
  // Forward from the end goes round to the first; then the second; backward
  // to the first again.
  const Step steps[] = {{{}, 0}, {{}, 15}, {Qt::ShiftModifier, 0}};
  for (const Step& step : steps) {
    QTest::keyClick(box, Qt::Key_Return, step.modifiers);
    EXPECT_EQ(Area()->textCursor().selectedText(), u"alpha"_qs);
    EXPECT_EQ(Area()->textCursor().selectionStart(), step.hitAt);
  }
  Batch("more\r\n");
  Area()->toPlainText();  // the document takes what waits
  static_cast<detail::MultiLineEdit*>(Area())->FlushPending();
  EXPECT_EQ(Area()->textCursor().selectedText(), u"alpha"_qs) << "the hit stays selected";
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_EQ(edit->FindBox(), nullptr);
  EXPECT_TRUE(edit->Following());
  EXPECT_TRUE(Area()->textCursor().atEnd());
  EXPECT_TRUE(dlg->GetWidget()->isVisible()) << "Escape closed the box, not the window";
}

// With lines kept, scrolling up by hand stops following; back at the end
// it follows again.
TEST_F(ReceiveViewTest, ScrollingUpStopsFollowingAndTheEndResumesIt) {
  Choose(kKeep10k);
  std::string lines;
  for (int i = 0; i < 400; ++i) lines += "row " + std::to_string(i) + "\r\n";
  Batch(lines);
  auto* edit = qobject_cast<detail::MultiLineEdit*>(Area());
  edit->FlushPending();
  QScrollBar* bar = Area()->verticalScrollBar();
  ASSERT_EQ(bar->value(), bar->maximum());
  Area()->setFocus();
  QTest::keyClick(Area(), Qt::Key_PageUp);
  QTest::keyClick(Area(), Qt::Key_PageUp);
  ASSERT_LT(bar->value(), bar->maximum());
  EXPECT_FALSE(edit->Following());
  const int held = bar->value();
  Batch(lines);
  edit->FlushPending();
  EXPECT_EQ(bar->value(), held) << "the view stays while text comes";
  QTest::keyClick(Area(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(edit->Following());
  Batch("last\r\n");
  edit->FlushPending();
  EXPECT_EQ(bar->value(), bar->maximum());
}

}  // namespace
