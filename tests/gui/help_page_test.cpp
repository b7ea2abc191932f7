// SPDX-License-Identifier: GPL-3.0-or-later
// The help page, the main window's fourth tab: shown by the tab control, its
// title line, the help text's structure as the reader sees it, and that the
// text is read-only yet selectable, copyable and can be read to its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "platform/gui/edit_text.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;
using namespace res::help;

namespace {

// The main window with the help tab chosen by a click on the tab strip.
class HelpPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
    auto* strip = static_cast<detail::TabControlWidget*>(dlg->m_tabPages.GetWidget())->Strip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(3).center());
    QApplication::processEvents();
  }
  void TearDown() override {
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    qvtest::SetPortMap("");
  }

  QPlainTextEdit* HelpEdit() {
    return qobject_cast<QPlainTextEdit*>(
        dlg->m_pageHelp.GetDlgItem(IDC_EDIT_HELPTEXT)->GetWidget());
  }
  CString HelpText() { return dlg->m_pageHelp.GetDlgItemText(IDC_EDIT_HELPTEXT); }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
};

// The text's lines, cut at CR LF; a lone CR or LF ends the cut with a failure.
std::vector<CString> SplitAtCrLf(const CString& text) {
  std::vector<CString> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      start = ++i + 1;
    } else if (text[i] == u'\r' || text[i] == u'\n') {
      ADD_FAILURE() << "a line break that is not CR LF at " << i;
      return lines;
    }
  }
  EXPECT_EQ(start, text.size()) << "the text ends without CR LF";
  return lines;
}

TEST_F(HelpPageTest, HelpTabShowsTheHelpPageOnly) {
  EXPECT_EQ(dlg->m_nCurTab, 3);
  EXPECT_EQ(dlg->m_tabPages.GetCurSel(), 3);
  EXPECT_TRUE(dlg->m_pageHelp.IsWindowVisible());
  for (CDialog* other :
       {static_cast<CDialog*>(&dlg->m_pageSingle), static_cast<CDialog*>(&dlg->m_pageMulti),
        static_cast<CDialog*>(&dlg->m_pageDgus)}) {
    EXPECT_FALSE(other->IsWindowVisible());
  }
  for (int id : {IDC_HELP_ICON, IDC_HELP_TITLE, IDC_HELP_NOTICE, IDC_EDIT_HELPTEXT}) {
    EXPECT_TRUE(dlg->m_pageHelp.GetDlgItem(id)->IsWindowVisible()) << id;
  }
  EXPECT_EQ(qvtest::ToUtf8(dlg->m_pageHelp.GetDlgItemText(IDC_HELP_TITLE)),
            "Quilvane (岚雀串口) 0.6 版, © 2026 Quilvane 开发组");
  auto* title = qobject_cast<QLabel*>(dlg->m_pageHelp.GetDlgItem(IDC_HELP_TITLE)->GetWidget());
  EXPECT_LE(title->heightForWidth(title->width()) - title->fontMetrics().leading(), title->height())
      << "the title line fits its control";
  EXPECT_EQ(qvtest::ToUtf8(dlg->m_pageHelp.GetDlgItemText(IDC_HELP_NOTICE)),
            "本软件永久免费，不带网络功能，不收集任何信息，请放心使用。"
            "请大家协助完善软件，反馈信息请发到邮箱 qv@qvn.org");
  EXPECT_EQ(HelpText(), dlg->m_pageHelp.m_strHelpText);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(HelpPageTest, HelpTextHasItsSectionsAndHistory) {
  const std::vector<CString> lines = SplitAtCrLf(HelpText());
  ASSERT_EQ(lines.size(), 50u) << "41 lines and 9 empty lines";
  EXPECT_EQ(qvtest::ToUtf8(lines[0]), "本软件的主要功能");

  // The eight numbered sections, each with its items, then an empty line.
  struct Section {
    const char* title;
    int items;  // lines under the title; numbered "1. " on when more than one
  } const sections[] = {{"一、串口设置", 1},
                        {"二、串口接收", 4},
                        {"三、串口单项发送", 4},
                        {"四、串口多项发送", 4},
                        {"五、迪文DGUS屏调试", 6},
                        {"六、网络与隐私（本版新增）", 1},
                        {"七、线路控制（本版新增）", 2},
                        {"八、文件传输（本版新增）", 5}};
  size_t at = 1;
  for (const Section& section : sections) {
    SCOPED_TRACE(section.title);
    ASSERT_LT(at + section.items + 1, lines.size());
    EXPECT_EQ(qvtest::ToUtf8(lines[at]), section.title);
    for (int item = 1; item <= section.items; ++item) {
      const std::string line = qvtest::ToUtf8(lines[at + item]);
      SCOPED_TRACE(line);
      EXPECT_EQ(line.rfind("    ", 0), 0u) << "items are indented by four spaces";
      EXPECT_NE(line[4], ' ');
      if (section.items > 1) {
        EXPECT_EQ(line.rfind("    " + std::to_string(item) + ". ", 0), 0u);
      }
    }
    EXPECT_TRUE(lines[at + section.items + 1].empty()) << "an empty line closes the section";
    at += section.items + 2;
  }

  // The licence, an addition of this version, then an empty line.
  ASSERT_LT(at + 1, lines.size());
  EXPECT_EQ(qvtest::ToUtf8(lines[at]).rfind("许可证：GPL-3.0-or-later", 0), 0u);
  EXPECT_TRUE(lines[at + 1].empty());
  at += 2;

  // The change history closes the text, without an empty line after it.
  const std::vector<std::string> history = {
      "软件更新日志：",
      "    2016.10.17：在打开串口中增加清零计数器功能",
      "    2017.3.22：修正了记录日志文件中时间处理的Bug",
      "    2017.4.12：重大更新，重写了串口类替换CSerialPort类",
  };
  ASSERT_EQ(lines.size() - at, history.size());
  for (size_t i = 0; i < history.size(); ++i) {
    EXPECT_EQ(qvtest::ToUtf8(lines[at + i]), history[i]);
  }
  // The two sections that end with the remark on remembered contents say it alike.
  EXPECT_EQ(qvtest::ToUtf8(lines[14]), "    4. 软件自动记住发送设置和内容。");
  EXPECT_EQ(lines[20], lines[14]);
}

// The notice above the text keeps its words ("不带网络功能"); the text's
// additions say what holds since ports on serial servers came: the network
// only towards a server the user maps, and nothing collected.
TEST_F(HelpPageTest, TheAdditionsSayWhenTheProgramUsesTheNetwork) {
  const std::vector<CString> lines = SplitAtCrLf(HelpText());
  const auto section = std::find_if(lines.begin(), lines.end(), [](const CString& line) {
    return qvtest::ToUtf8(line) == "六、网络与隐私（本版新增）";
  });
  ASSERT_NE(section, lines.end());
  ASSERT_NE(section + 1, lines.end());
  const std::string said = qvtest::ToUtf8(*(section + 1));
  for (const char* statement :
       {"[PORTMAP]", "QUILVANE_PORTS", "只有用户这样映射了串口服务器，软件才会通过网络连接",
        "只连接所映射的服务器", "没有映射时软件不使用网络", "软件不收集任何信息"}) {
    EXPECT_NE(said.find(statement), std::string::npos) << statement;
  }
}

TEST_F(HelpPageTest, TextIsReadOnlyButSelectableAndCopyable) {
  QPlainTextEdit* edit = HelpEdit();
  const CString before = HelpText();
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  QTest::keyClicks(edit, "typed");
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete}) {
    QTest::keyClick(edit, key);
  }
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(HelpText(), before) << "the reader cannot change the text";

  // A drag with the mouse selects.
  QWidget* viewport = edit->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(viewport, QPoint(200, 40));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 40));
  EXPECT_TRUE(edit->textCursor().hasSelection()) << "a mouse drag selects";

  // Select all and copy from the keyboard: the whole text reaches the clipboard.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(FromEditLineBreaks(QApplication::clipboard()->text()), before);
}

TEST_F(HelpPageTest, ReaderReachesTheEndByWheelAndKeyboard) {
  QPlainTextEdit* edit = HelpEdit();
  QScrollBar* bar = edit->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the text is taller than its edit";
  EXPECT_TRUE(bar->isVisible()) << "a scroll bar shows that there is more";
  ASSERT_EQ(bar->value(), 0);

  // The mouse wheel, one notch down.
  const QPoint inside = edit->viewport()->rect().center();
  QWheelEvent wheel(inside, edit->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(edit->viewport(), &wheel);
  EXPECT_GT(bar->value(), 0) << "the wheel scrolls";

  // The keyboard: to the start, a page down, to the end.
  edit->setFocus();
  // Whether the first or the last line of the text is in view.
  const auto lineInView = [edit](QTextCursor::MoveOperation where) {
    QTextCursor cursor(edit->document());
    cursor.movePosition(where);
    return edit->viewport()->rect().contains(edit->cursorRect(cursor));
  };
  struct KeyStep {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool firstInView, lastInView;
  } const steps[] = {
      {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, true, false},
      {"page down", Qt::Key_PageDown, Qt::NoModifier, false, false},
      {"ctrl+end", Qt::Key_End, Qt::ControlModifier, false, true},
  };
  for (const KeyStep& step : steps) {
    SCOPED_TRACE(step.name);
    QTest::keyClick(edit, step.key, step.modifiers);
    EXPECT_EQ(lineInView(QTextCursor::Start), step.firstInView) << "at " << bar->value();
    EXPECT_EQ(lineInView(QTextCursor::End), step.lastInView) << "at " << bar->value();
  }
}

}  // namespace
