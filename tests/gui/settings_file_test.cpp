// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file through the program's own start-up and shutdown: the
// real main window is created (loading the file if there is one) and
// destroyed (saving it), with real files in a folder of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/quilvane_dlg.h"
#include "platform/codepage.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/testkit/open_recorder.h"

using namespace platform;
using namespace res;

namespace {

namespace fs = std::filesystem;

// These numbers are at once the tab positions in the strip, the values of m_nCurTab, the
// MUL_SEND_CONFIG_CURTABNUM values in the file and the indexes of the page array in ShownPage, so
// reordering the tabs means changing all of them together.
constexpr int kSingleSendTab = 0;
constexpr int kMultiSendTab = 1;
constexpr int kDgusTab = 2;

// Reads in binary so that CR LF pairs reach the comparisons unchanged. A file that cannot be
// opened gives an empty string and no error, so a test that needs the file to exist has to check
// for that itself.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds for 0 to 99 only: 7 gives "07" and 42 gives "42", while 100 would give a character past
// '9' in the first place.
std::u16string TwoDigits(int n) {
  return {static_cast<char16_t>(u'0' + n / 10), static_cast<char16_t>(u'0' + n % 10)};
}

// What the round trip types into command k of the store.
std::u16string CommandText(int k) {
  // One command on each page, the one in row 4, is Chinese: 34 gives 命令34 and 35 gives "cmd 35".
  // So the round trip covers non-ASCII text on all ten pages, and Type enters these through its
  // input method branch.
  return k % 10 == 4 ? u"命令" + TwoDigits(k) : u"cmd " + TwoDigits(k);
}

// Public: the checks of the case tables reach the window through it.
class SettingsFileTest : public ::testing::Test {
 public:
  // Everything the window looks up while it is created has to be in place before a test calls
  // Start: the port list function, the port map and the settings folder.
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    // COM1 leads to the pseudo-terminal, so a test can really open the first port of the list
    // without any hardware.
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    std::string pattern = (fs::temp_directory_path() / "qv_settings_gui_XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, which is why the pattern is a
    // writable string and is copied to folder only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    UseSettingsFolder(folder);
  }
  void TearDown() override {
    // Closing the window saves the file, so this comes before the folder is removed; afterwards
    // the save would write into a path that is being taken away.
    Stop();
    // The variable belongs to the whole process. Pointing it back at the shared test folder keeps
    // later tests from using a folder that is about to vanish.
    setenv("QUILVANE_SETTINGS_DIR", qvtest::SettingsFolder().c_str(), 1);
    // A test may have stopped while the folder was read-only, and without write permission a
    // normal user could not delete the entries in it.
    chmod(folder.c_str(), 0700);
    fs::remove_all(folder);
    qvtest::SetPortMap("");
  }

  // Call it before Start: the window picks its path while it is created, and a later change of the
  // variable does not move it. The folder need not exist yet.
  void UseSettingsFolder(const fs::path& settingsFolder) {
    setenv("QUILVANE_SETTINGS_DIR", settingsFolder.c_str(), 1);
    path = settingsFolder / "Quilvan.ini";
  }
  // Replaces whatever the file held. The stream is a temporary that is closed at the end of the
  // statement, so the bytes are on disk before the next Start reads them.
  void Put(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string Take() const { return ReadBytes(path); }
  // A golden file that is missing reads as empty, which then shows up as a failed comparison in
  // the calling test.
  std::string Golden(const char* name) const {
    return ReadBytes(fs::path(QV_SETTINGS_GOLDEN_DIR) / name);
  }

  // The program's start-up (the window loads the file) and shutdown (it
  // saves it).
  void Start() {
    // The window is registered as the main window before Create runs. A failed Create records a
    // fatal failure but returns only from this helper; the calling test goes on.
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
  }
  // May be called twice: without a window it does nothing, so TearDown can call it after a test
  // that has already stopped. The main window pointer is cleared before the object it points to is
  // freed.
  void Stop() {
    if (!dlg) return;
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    dlg.reset();
  }
  void Restart() {
    Stop();
    Start();
  }

  // The cast gives null when the control's widget is not a W, and the callers use the result
  // unchecked, so the id and the widget class have to match.
  template <class W = QWidget>
  W* In(CDialog& dialog, int id) {
    return qobject_cast<W*>(dialog.GetDlgItem(id)->GetWidget());
  }
  QComboBox* Combo(int id) { return In<QComboBox>(*dlg, id); }
  bool Checked(CDialog& dialog, int id) { return In<QAbstractButton>(dialog, id)->isChecked(); }
  // A click flips a check box and does not set it, so the tests count on knowing its state
  // beforehand.
  void Click(CDialog& dialog, int id) { QTest::mouseClick(In(dialog, id), Qt::LeftButton); }
  // Clicks the middle of the tab in the strip instead of setting the index, so the page changes
  // through the same path as for a user.
  void ShowTab(int tab) {
    QTabBar* strip = static_cast<detail::TabControlWidget*>(dlg->m_tabPages.GetWidget())->Strip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
  }
  // Returns the index of the visible page, or -1 when none is visible. Two visible pages record a
  // failure, and the later one is returned.
  int ShownPage() {
    const CDialog* pages[] = {&dlg->m_pageSingle, &dlg->m_pageMulti, &dlg->m_pageDgus,
                              &dlg->m_pageHelp};
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
      if (pages[i]->IsWindowVisible()) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = i;
      }
    }
    return shown;
  }
  // Replaces an edit's text as a user does: selects all, then types Latin
  // text as keystrokes and other text as an input method commits it; "\n"
  // presses Return.
  void Type(CDialog& dialog, int id, const std::u16string& text) {
    QWidget* edit = In(dialog, id);
    edit->setFocus();
    // The old text is deleted by its own keystroke, so that typing an empty string leaves the
    // field empty instead of leaving the selected text in place.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    std::u16string run;
    // Sends the collected run in one go and empties it. One character outside ASCII sends the
    // whole run as an input method commit: 命令04 is committed in one piece, digits included.
    const auto flush = [&] {
      if (run.empty()) return;
      const QString chunk = QString::fromStdU16String(run);
      if (std::all_of(run.begin(), run.end(), [](char16_t c) { return c < 0x80; })) {
        QTest::keyClicks(edit, chunk);
      } else {
        QInputMethodEvent commit;
        commit.setCommitString(chunk);
        QApplication::sendEvent(edit, &commit);
      }
      run.clear();
    };
    for (const char16_t c : text) {
      if (c == u'\n') {
        // The pending text has to go in before Return is pressed, or the line break would land
        // ahead of it. "41 54\n\n" becomes one run of keystrokes and two presses of Return.
        flush();
        QTest::keyClick(edit, Qt::Key_Return);
      } else {
        run += c;
      }
    }
    // Text that does not end in a line break is still waiting in the run here.
    flush();
  }
  CString Text(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->GetWindowText(); }

  qvtest::PseudoTerminal device;
  // Records for the whole test, so boxes from start-up, typing and shutdown all pile up here.
  // Tests call Clear just before the step whose boxes they want to count.
  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
  // The root of everything the test creates, and what TearDown deletes. It stays the same when
  // UseSettingsFolder moves path to a place below it.
  fs::path folder;
  fs::path path;
};

TEST_F(SettingsFileTest, EveryFieldComesBackAfterARestart) {
  Start();
  ASSERT_FALSE(fs::exists(path));

  // Port settings and the hex display.
  Combo(IDC_COMBO_PORT)->setCurrentIndex(1);
  // The indexes picked here differ from what a first run shows; baud, for instance, starts at
  // index 3. A setting that was not saved would therefore come back visibly different.
  Combo(IDC_COMBO_BAUD)->setCurrentIndex(10);
  Combo(IDC_COMBO_DATABITS)->setCurrentIndex(2);
  Combo(IDC_COMBO_STOPBITS)->setCurrentIndex(1);
  Combo(IDC_COMBO_PARITY)->setCurrentIndex(3);
  Click(*dlg, IDC_CHECK_HEXDISP);

  // The store: every command of every page, then back to page 7.
  ShowTab(kMultiSendTab);
  CTab2Diag& multi = dlg->m_pageMulti;
  for (int page = 0; page < 10; ++page) {
    for (int row = 0; row < 10; ++row) {
      // Page and row give the command number: page 7, row 2 is command 72, which gets the hex flag
      // as a multiple of 3 and no CR LF flag as an even number. The two patterns differ, so
      // swapped flags would be noticed.
      const int k = page * 10 + row;
      Type(multi, tab2::kRowCmdIds[row], CommandText(k));
      if (k % 3 == 0) Click(multi, tab2::kRowHexIds[row]);
      if (k % 2 == 1) Click(multi, tab2::kRowCrLfIds[row]);
    }
    // Nine steps lead from page 0 to page 9; there is no step after the last page. The two steps
    // back below then end on page 7, which is neither the first nor the last.
    if (page < 9) Click(multi, tab2::IDC_MULTI_NEXT);
  }
  Click(multi, tab2::IDC_MULTI_PREV);
  Click(multi, tab2::IDC_MULTI_PREV);

  // The single-send page: hex mode, a message of one line and two line
  // breaks, a period and a prefix that ends with a blank.
  ShowTab(kSingleSendTab);
  CTab1Diag& single = dlg->m_pageSingle;
  Click(single, tab1::IDC_CHECK_HEXSEND);
  // The file keeps only the first line and the number of line breaks, so this text, with all its
  // breaks at the end, is of the kind that survives a restart whole.
  Type(single, tab1::IDC_EDIT_SENDTEXT, u"41 54\n\n");
  Type(single, tab1::IDC_EDIT_PERIOD, u"250");
  Type(single, tab1::IDC_EDIT_INSERT, u"[%C] ");

  // The DGUS page, whose tab stays selected.
  ShowTab(kDgusTab);
  CTab3Diag& dgus = dlg->m_pageDgus;
  Type(dgus, tab3::IDC_EDIT_DGUS_HEAD, u"5A A5");
  Type(dgus, tab3::IDC_EDIT_DGUS_INS, u"82");
  Type(dgus, tab3::IDC_EDIT_DGUS_ADDR, u"10 00");
  Type(dgus, tab3::IDC_EDIT_DGUS_CONTENT, u"100,200\n");
  Click(dgus, tab3::IDC_CHECK_DGUS_DECVALUE);
  // Drops any box raised while typing, so the check after the restart speaks only of the save and
  // the load.
  boxes.Clear();

  // This destroys the window and builds a new one. The references multi, single and dgus point
  // into the old window from here on, which is why the checks below take new ones.
  Restart();
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(Combo(IDC_COMBO_PORT)->currentIndex(), 1);
  EXPECT_EQ(Combo(IDC_COMBO_BAUD)->currentText(), QStringLiteral("12800"));
  EXPECT_EQ(Combo(IDC_COMBO_DATABITS)->currentText(), QStringLiteral("6"));
  EXPECT_EQ(Combo(IDC_COMBO_STOPBITS)->currentText(), QStringLiteral("1.5"));
  EXPECT_EQ(Combo(IDC_COMBO_PARITY)->currentText(), QStringLiteral("MARK"));
  EXPECT_TRUE(Checked(*dlg, IDC_CHECK_HEXDISP));
  EXPECT_EQ(dlg->m_bHexDisplay, 1);

  EXPECT_EQ(dlg->m_nCurTab, kDgusTab);
  EXPECT_EQ(dlg->m_tabPages.GetCurSel(), kDgusTab);
  EXPECT_EQ(ShownPage(), kDgusTab);

  CTab1Diag& single2 = dlg->m_pageSingle;
  EXPECT_TRUE(Checked(single2, tab1::IDC_CHECK_HEXSEND));
  EXPECT_EQ(Text(single2, tab1::IDC_EDIT_SENDTEXT), u"41 54\r\n\r\n");
  EXPECT_EQ(Text(single2, tab1::IDC_EDIT_PERIOD), u"250");
  EXPECT_EQ(Text(single2, tab1::IDC_EDIT_INSERT), u"[%C] ");
  EXPECT_FALSE(Checked(single2, tab1::IDC_CHECK_INSERT)) << "not stored";
  EXPECT_FALSE(Checked(single2, tab1::IDC_CHECK_AUTOSEND)) << "not stored";

  CTab2Diag& multi2 = dlg->m_pageMulti;
  EXPECT_EQ(multi2.m_nCurPage, 7);
  EXPECT_EQ(Text(multi2, tab2::IDC_MULTI_PAGE), u"7");
  // The store is compared for all 100 commands, whereas the edits can show only the ten of the
  // current page, so the loop after this one looks at commands 70 to 79.
  for (int k = 0; k < 100; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(multi2.m_strItemText[k], CommandText(k));
    EXPECT_EQ(multi2.m_bItemHex[k], k % 3 == 0 ? 1 : 0);
    EXPECT_EQ(multi2.m_bItemCrLf[k], k % 2);
  }
  for (int row = 0; row < 10; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Text(multi2, tab2::kRowCmdIds[row]), CommandText(70 + row));
    EXPECT_EQ(Checked(multi2, tab2::kRowHexIds[row]), (70 + row) % 3 == 0);
    EXPECT_EQ(Checked(multi2, tab2::kRowCrLfIds[row]), (70 + row) % 2 == 1);
    EXPECT_EQ(Text(multi2, tab2::kRowSendIds[row]), TwoDigits(70 + row));
  }

  CTab3Diag& dgus2 = dlg->m_pageDgus;
  EXPECT_EQ(Text(dgus2, tab3::IDC_EDIT_DGUS_HEAD), u"5A A5");
  EXPECT_EQ(Text(dgus2, tab3::IDC_EDIT_DGUS_INS), u"82");
  EXPECT_EQ(Text(dgus2, tab3::IDC_EDIT_DGUS_ADDR), u"10 00");
  EXPECT_EQ(Text(dgus2, tab3::IDC_EDIT_DGUS_CONTENT), u"100,200\r\n");
  EXPECT_TRUE(Checked(dgus2, tab3::IDC_CHECK_DGUS_DECVALUE));

  // A run that changes nothing saves the same bytes.
  const std::string saved = Take();
  // The text in saved was written by the first shutdown. Restart and Stop save twice more, so a
  // value that changed a little with each load and save would show.
  Restart();
  Stop();
  EXPECT_EQ(Take(), saved);
  // The quotes in the file keep the blank at the end of the prefix.
  EXPECT_NE(saved.find("SENDINSERTDATA=\"[%C] \"\r\n"), std::string::npos)
      << "a value with a blank at its end is quoted";
  EXPECT_NE(saved.find("SENDCONTENT=41 54\r\nSENDCONTENT_NEWLINE=2\r\n"), std::string::npos);
}

// The typed text uses "\n" for a press of Return, while the stored lines and the loaded text use
// CR LF.
struct TypedContentCase {
  const char* name;
  std::u16string typed;
  const char* stored;  // the file's two lines
  std::u16string loaded;
};

// Text after the first line is not kept: "first\nsecond\n" has two line breaks, is stored as
// "first" with the count 2, and loads as "first" followed by two CR LF pairs.
TEST_F(SettingsFileTest, AMessageIsStoredAsItsFirstLineAndItsLineBreaks) {
  const TypedContentCase cases[] = {
      {"AT and a line break", u"AT\n", "SENDCONTENT=AT\r\nSENDCONTENT_NEWLINE=1\r\n", u"AT\r\n"},
      {"two lines, each with a line break", u"first\nsecond\n",
       "SENDCONTENT=first\r\nSENDCONTENT_NEWLINE=2\r\n", u"first\r\n\r\n"},
      {"no line break", u"hello world", "SENDCONTENT=hello world\r\nSENDCONTENT_NEWLINE=0\r\n",
       u"hello world"},
  };
  for (const TypedContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a file, so nothing from the case before can satisfy the search for
    // the stored lines.
    fs::remove(path);
    Start();
    Type(dlg->m_pageSingle, tab1::IDC_EDIT_SENDTEXT, c.typed);
    Stop();
    EXPECT_NE(Take().find(c.stored), std::string::npos) << Take().substr(0, 400);
    Start();
    EXPECT_EQ(dlg->m_pageSingle.m_strSendText, c.loaded);
    EXPECT_EQ(Text(dlg->m_pageSingle, tab1::IDC_EDIT_SENDTEXT), c.loaded);
    Stop();
  }
}

// The file member holds raw bytes, not text in a known encoding, so a case can contain CP936,
// UTF-8 with a byte order mark, or garbage.
struct HandWrittenCase {
  const char* name;
  std::string file;
  std::function<void(SettingsFileTest&)> check;
};

TEST_F(SettingsFileTest, HandWrittenValuesLoadByTheRules) {
  const HandWrittenCase cases[] = {
      {"CURTABNUM=2 reopens the DGUS page", "[MUL_SEND_CONFIG]\r\nMUL_SEND_CONFIG_CURTABNUM=2\r\n",
       [](SettingsFileTest& t) {
         EXPECT_EQ(t.dlg->m_nCurTab, kDgusTab);
         EXPECT_EQ(t.dlg->m_tabPages.GetCurSel(), kDgusTab);
         EXPECT_EQ(t.ShownPage(), kDgusTab);
       }},
      {"CURTABNUM=3 reopens the single-send page",
       "[MUL_SEND_CONFIG]\r\nMUL_SEND_CONFIG_CURTABNUM=3\r\n",
       [](SettingsFileTest& t) {
         // Although there is a fourth page at index 3, the window does not reopen it. The stored
         // index, the tab strip and the visible page have to agree on 0.
         EXPECT_EQ(t.dlg->m_nCurTab, kSingleSendTab);
         EXPECT_EQ(t.dlg->m_tabPages.GetCurSel(), kSingleSendTab);
         EXPECT_EQ(t.ShownPage(), kSingleSendTab);
       }},
      {"CURTABNUM=-1 opens the single-send page with its tab",
       "[MUL_SEND_CONFIG]\r\nMUL_SEND_CONFIG_CURTABNUM=-1\r\n",
       [](SettingsFileTest& t) {
         EXPECT_EQ(t.dlg->m_nCurTab, kSingleSendTab);
         EXPECT_EQ(t.dlg->m_tabPages.GetCurSel(), kSingleSendTab);
         EXPECT_EQ(t.ShownPage(), kSingleSendTab);
       }},
      {"HEX_SEND_CHECK05=7 in P03 sets command 35's hex flag",
       "[MUL_SEND_CONFIG]\r\nMUL_SEND_CONFIG_CURPAGE=3\r\n"
       "[MUL_SEND_CONFIG_P03]\r\nHEX_SEND_CHECK05=7\r\n",
       [](SettingsFileTest& t) {
         // Page 3, row 5 is command 3 * 10 + 5 = 35. Any other flag set would mean that the
         // section or the key was matched to the wrong place. Row 4 is command 34 and stays clear.
         for (int k = 0; k < 100; ++k) EXPECT_EQ(t.dlg->m_pageMulti.m_bItemHex[k], k == 35) << k;
         EXPECT_TRUE(t.Checked(t.dlg->m_pageMulti, tab2::kRowHexIds[5]));
         EXPECT_FALSE(t.Checked(t.dlg->m_pageMulti, tab2::kRowHexIds[4]));
       }},
      {"COM_NUM=300 leaves the port combo without a selection",
       "[COMCONFIG]\r\nCOM_NUM=300\r\nCOM_BAUDRATE=9\r\n",
       [](SettingsFileTest& t) {
         EXPECT_EQ(t.Combo(IDC_COMBO_PORT)->currentIndex(), -1);
         // The bad port number does not spoil the rest of its section: index 9 still selects
         // 115200.
         EXPECT_EQ(t.Combo(IDC_COMBO_BAUD)->currentText(), QStringLiteral("115200"));
       }},
      {"a text of 300 characters comes back as its first 259",
       "[MUL_SEND_CONFIG_P00]\r\nSEND_CONTENT00=" + std::string(250, 'a') + std::string(50, 'b') +
           "\r\n",
       [](SettingsFileTest& t) {
         // The switch from 'a' to 'b' after 250 characters shows which end was cut: 259 kept
         // characters are all 250 of the first and 9 of the second.
         const std::u16string expected = std::u16string(250, u'a') + std::u16string(9, u'b');
         EXPECT_EQ(t.dlg->m_pageMulti.m_strItemText[0], expected);
         EXPECT_EQ(t.Text(t.dlg->m_pageMulti, tab2::kRowCmdIds[0]), expected);
       }},
      {"a LOGFILENAME character outside CP936 is replaced",
       "\xEF\xBB\xBF[LOGCONFIG]\r\nLOGFILENAME=/tmp/\xE6\x97\xA5\xE5\xBF\x97\xE0\xB8\x81.txt\r\n",
       [](SettingsFileTest& t) { EXPECT_EQ(t.dlg->m_strLogFileName, u"/tmp/日志?.txt"); }},
      {"LOGHEADAPPEND fills the header template and its ANSI form",
       "[LOGCONFIG]\r\nLOGHEADAPPEND=\"%h:%m:%s \xCA\xB1\xBC\xE4 \"\r\n",
       [](SettingsFileTest& t) {
         // The quotes are removed and the blank before the closing quote stays. The file has no
         // byte order mark, so the four high bytes are read as CP936, and the ANSI field holds the
         // same bytes again.
         EXPECT_EQ(t.dlg->m_strLogHeader, u"%h:%m:%s 时间 ");
         EXPECT_STREQ(t.dlg->m_szLogHeaderAnsi, "%h:%m:%s \xCA\xB1\xBC\xE4 ");
       }},
      {"a header longer than its 256-byte field is cut between characters",
       "[LOGCONFIG]\r\nLOGHEADAPPEND=" +
           [] {
             // 200 characters of two bytes each make 400 bytes, well past the field.
             std::string zhong;
             for (int i = 0; i < 200; ++i) zhong += "\xD6\xD0";
             return zhong;
           }() +
           "\r\n",
       [](SettingsFileTest& t) {
         // Beside the terminating NUL the field has room for 255 bytes. That is 127 whole
         // characters, or 254 bytes; the odd byte stays unused instead of holding half a
         // character.
         EXPECT_EQ(std::strlen(t.dlg->m_szLogHeaderAnsi), 254u);
         EXPECT_EQ(t.dlg->m_strLogHeader, std::u16string(127, u'中'));
       }},
      {"check boxes from 7",
       "[COMRXCONFIG]\r\nCOMRECV_HEXDISP=7\r\n[SINGLE_SEND_CONFIG]\r\nHEX_SEND=7\r\n"
       "[DGUS_SEND_CONFIG]\r\nDGUS_SEND_CONFIG_CONTENT_DECVALUE=7\r\n",
       [](SettingsFileTest& t) {
         // Any nonzero number ticks the box, and the member holds 1 and not the 7 from the file.
         EXPECT_EQ(t.dlg->m_bHexDisplay, 1);
         EXPECT_TRUE(t.Checked(*t.dlg, IDC_CHECK_HEXDISP));
         EXPECT_EQ(t.dlg->m_pageSingle.m_bHexSend, 1);
         EXPECT_TRUE(t.Checked(t.dlg->m_pageSingle, tab1::IDC_CHECK_HEXSEND));
         EXPECT_EQ(t.dlg->m_pageDgus.m_bDecValue, 1);
         EXPECT_TRUE(t.Checked(t.dlg->m_pageDgus, tab3::IDC_CHECK_DGUS_DECVALUE));
       }},
      {"a negative period is the unsigned period of the same bits",
       "[SINGLE_SEND_CONFIG]\r\nSENDPERIOD=-1\r\n",
       [](SettingsFileTest& t) {
         // With 32 bits, -1 has every bit set, which is 4294967295 when read as unsigned.
         EXPECT_EQ(t.dlg->m_pageSingle.m_nPeriod, 4294967295u);
         EXPECT_EQ(t.Text(t.dlg->m_pageSingle, tab1::IDC_EDIT_PERIOD), u"4294967295");
       }},
      {"a page past the last shows the last",
       "[MUL_SEND_CONFIG]\r\nMUL_SEND_CONFIG_CURPAGE=15\r\n"
       "[MUL_SEND_CONFIG_P09]\r\nSEND_CONTENT09=last\r\n",
       [](SettingsFileTest& t) {
         // Page 15 becomes 9, so row 9 shows command 99, the text the file gives in section P09.
         EXPECT_EQ(t.dlg->m_pageMulti.m_nCurPage, 9);
         EXPECT_EQ(t.Text(t.dlg->m_pageMulti, tab2::IDC_MULTI_PAGE), u"9");
         EXPECT_EQ(t.Text(t.dlg->m_pageMulti, tab2::kRowCmdIds[9]), u"last");
       }},
      {"a count of line breaks no edit could hold",
       "[DGUS_SEND_CONFIG]\r\nDGUS_SEND_CONFIG_CONTENT=1,2\r\n"
       "DGUS_SEND_CONFIG_NEWLINE=2147483647\r\n",
       [](SettingsFileTest& t) {
         // Three units and as many whole CR LF pairs as fit 8092 units.
         EXPECT_EQ(t.dlg->m_pageDgus.m_strContent.size(), 3u + 2 * 4044);
         // Three units and 4044 pairs make 8091; another pair would make 8093 and no longer fit.
         // The text before the breaks is kept.
         EXPECT_TRUE(t.dlg->m_pageDgus.m_strContent.starts_with(u"1,2\r\n"));
       }},
  };
  for (const HandWrittenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites what the previous case saved when it stopped, so each case loads only its own
    // bytes.
    Put(c.file);
    Start();
    EXPECT_TRUE(boxes.Texts().empty());
    c.check(*this);
    Stop();
  }
}

// Every number in this file lies outside its list. That leaves the combo unselected, which the
// file then records as -1 in place of the original number.
TEST_F(SettingsFileTest, ACombosWithoutSelectionOpensWithTheFirstRowAndSavesMinusOne) {
  Put("[COMCONFIG]\r\nCOM_NUM=300\r\nCOM_BAUDRATE=99\r\nCOM_DATABITS=-4\r\nCOM_STOPBITS=3\r\n"
      "COM_PARITY=5\r\n");
  Start();
  for (const int id :
       {IDC_COMBO_PORT, IDC_COMBO_BAUD, IDC_COMBO_DATABITS, IDC_COMBO_STOPBITS, IDC_COMBO_PARITY}) {
    EXPECT_EQ(Combo(id)->currentIndex(), -1) << id;
  }
  // Opening the port falls back to the first row of each list: COM1, 1200 baud, 8 data bits, stop
  // bits index 0 and no parity.
  Click(*dlg, IDC_BTN_OPEN);
  EXPECT_TRUE(boxes.Texts().empty());
  ASSERT_EQ(dlg->m_bPortOpen, 1) << "COM1, the first row, is the mapped pseudo-terminal";
  EXPECT_EQ(dlg->m_nPortNumber, 1);
  EXPECT_EQ(dlg->m_nBaudRate, 1200);
  EXPECT_EQ(dlg->m_nDataBits, 8);
  EXPECT_EQ(dlg->m_nStopBitsIndex, 0);
  EXPECT_EQ(dlg->m_chParity, 'N');
  Stop();
  // The fallback serves only for opening and does not select anything, so -1 is saved even after
  // the port was open. The load below takes -1 as no selection again.
  EXPECT_NE(Take().find("[COMCONFIG]\r\nCOM_NUM=-1\r\nCOM_BAUDRATE=-1\r\nCOM_DATABITS=-1\r\n"
                        "COM_STOPBITS=-1\r\nCOM_PARITY=-1\r\n"),
            std::string::npos);
  Start();
  EXPECT_EQ(Combo(IDC_COMBO_PORT)->currentIndex(), -1);
}

// How often the file is opened (tried too, when it is missing) since the
// last call.
int OpensOf(const fs::path& file) {
  // Taking the list also empties it, so opens of other files are forgotten too. Paths are compared
  // as text, so the same file under another spelling does not count.
  const std::vector<std::string> opened = qvtest::TakeOpenedPaths();
  return static_cast<int>(std::count(opened.begin(), opened.end(), file.string()));
}

TEST_F(SettingsFileTest, StartUpReadsTheFileOnceForEverySectionAndTheSaveOnce) {
  // The first case fills sections that different parts of the program use, so a part that opened
  // the file by itself would push the count past 1.
  const HandWrittenCase cases[] = {
      {"a file holding the windows' sections and ours",
       "[COMCONFIG]\r\nCOM_BAUDRATE=5\r\n[MUL_SEND_CONFIG]\r\nMUL_SEND_CONFIG_CURTABNUM=2\r\n"
       "[PORT_WATCH]\r\nAUTO_REOPEN=0\r\n[PORTMAP]\r\nCOM9=tcp://127.0.0.1:9\r\n"
       "[RECEIVE_VIEW]\r\nHISTORY_LINES=10000\r\nCODE_PAGE=65001\r\n",
       [](SettingsFileTest& t) {
         EXPECT_EQ(t.Combo(IDC_COMBO_BAUD)->currentIndex(), 5);
         EXPECT_EQ(t.ShownPage(), kDgusTab);
         EXPECT_FALSE(t.dlg->m_bAutoReopen);
         EXPECT_NE(t.Combo(IDC_COMBO_PORT)->toolTip().toStdString().find("COM9  tcp://127.0.0.1:9"),
                   std::string::npos);
         EXPECT_EQ(t.dlg->m_receiveView.historyLines, 10000);
         EXPECT_EQ(t.dlg->m_receiveView.codePage, CodePage::kUtf8);
         EXPECT_TRUE(t.dlg->m_bReceiveViewStored);
       }},
      {"no file", "",
       [](SettingsFileTest& t) {
         // Without a file the baud index is 3; a file that exists but lacks the key gives 0
         // instead. That is why the empty string here means no file and not an empty one.
         EXPECT_EQ(t.Combo(IDC_COMBO_BAUD)->currentIndex(), 3);
         EXPECT_TRUE(t.dlg->m_bAutoReopen);
         EXPECT_FALSE(t.dlg->m_bReceiveViewStored);
       }},
  };
  for (const HandWrittenCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    if (!c.file.empty()) Put(c.file);
    // Called only to empty the record, so that opens from the earlier case and from preparing this
    // one are not counted.
    OpensOf(path);
    Start();
    EXPECT_EQ(OpensOf(path), 1) << "start-up";
    c.check(*this);
    Stop();
    EXPECT_EQ(OpensOf(path), 1) << "the save";
    EXPECT_TRUE(boxes.Texts().empty());
  }
}

TEST_F(SettingsFileTest, AFileCreatedFromNothingIsLaidOutAsTheGoldenFile) {
  Start();
  Stop();
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(Take(), Golden("first_run.ini"));
}

TEST_F(SettingsFileTest, LogKeysWrittenFirstStayWhereTheyAre) {
  // The log settings dialog may write its keys before the first save.
  const std::string logSection =
      "[LOGCONFIG]\r\nLOGHEADAPPEND=\"%Y-%M-%D \"\r\nLOGFILENAME=/tmp/rx.log\r\n";
  // From here on a file exists before the first start, which changes the defaults of missing keys
  // and leaves existing lines in front of the sections that the save adds.
  Put(logSection);
  Start();
  EXPECT_EQ(dlg->m_strLogHeader, u"%Y-%M-%D ");
  EXPECT_EQ(dlg->m_strLogFileName, u"/tmp/rx.log");
  Stop();
  // The file existed, so its missing keys read as 0: baud index 0, not 3.
  std::string expected = Golden("first_run.ini");
  const std::string baud3 = "COM_BAUDRATE=3\r\n";
  // The golden file has to contain this baud line: if the search found nothing, replace would
  // throw because of the position. Baud is the one value that differs between the two kinds of
  // start.
  expected.replace(expected.find(baud3), baud3.size(), "COM_BAUDRATE=0\r\n");
  EXPECT_EQ(Take(), logSection + expected);
}

TEST_F(SettingsFileTest, AHandWrittenCp936FileBringsItsChineseCommands) {
  // 你好, AT+发送, 中文内容, 显示 and 时间 in CP936.
  Put("; \xCA\xD6\xB9\xA4\xB1\xE0\xD0\xB4\r\n"
      "[SINGLE_SEND_CONFIG]\r\n"
      "SENDCONTENT=\xD6\xD0\xCE\xC4\xC4\xDA\xC8\xDD\r\n"
      "SENDCONTENT_NEWLINE=1\r\n"
      "[MUL_SEND_CONFIG_P00]\r\n"
      "SEND_CONTENT00=\xC4\xE3\xBA\xC3\r\n"
      "SEND_CONTENT01=AT+\xB7\xA2\xCB\xCD\r\n"
      "[DGUS_SEND_CONFIG]\r\n"
      "DGUS_SEND_CONFIG_CONTENT=\xCF\xD4\xCA\xBE\r\n"
      "[LOGCONFIG]\r\n"
      "LOGHEADAPPEND=\xCA\xB1\xBC\xE4%h\r\n");
  Start();
  // SENDCONTENT_NEWLINE=1 adds the CR LF. The DGUS content has no such key in this file and
  // therefore loads without a line break.
  EXPECT_EQ(dlg->m_pageSingle.m_strSendText, u"中文内容\r\n");
  EXPECT_EQ(dlg->m_pageMulti.m_strItemText[0], u"你好");
  EXPECT_EQ(dlg->m_pageMulti.m_strItemText[1], u"AT+发送");
  EXPECT_EQ(Text(dlg->m_pageMulti, tab2::kRowCmdIds[0]), u"你好");
  EXPECT_EQ(Text(dlg->m_pageMulti, tab2::kRowCmdIds[1]), u"AT+发送");
  EXPECT_EQ(dlg->m_pageDgus.m_strContent, u"显示");
  EXPECT_EQ(dlg->m_strLogHeader, u"时间%h");
  EXPECT_STREQ(dlg->m_szLogHeaderAnsi, "\xCA\xB1\xBC\xE4%h");
  Stop();
  const std::string saved = Take();
  EXPECT_TRUE(saved.starts_with("; \xCA\xD6\xB9\xA4\xB1\xE0\xD0\xB4\r\n"))
      << "the comment line stays";
  EXPECT_NE(saved.find("SEND_CONTENT01=AT+\xB7\xA2\xCB\xCD\r\n"), std::string::npos)
      << "saved in CP936 again";
}

// Bytes of every value, NULs and line ends included, from a fixed seed.
std::string Garbage(size_t size) {
  // The output of mt19937 for a given seed is fixed by the C++ standard, so a failing run can be
  // repeated with the same bytes elsewhere.
  std::mt19937 random(20240611);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

TEST_F(SettingsFileTest, MalformedFilesLoadWithTheDefaultsOfWhatTheyLack) {
  // Broken lines cost only themselves: keys in a readable section after them still load. In the
  // last case even a section header without its closing bracket counts, so COM_NUM=3 below it is
  // found.
  const HandWrittenCase cases[] = {
      {"binary garbage", Garbage(64 * 1024),
       [](SettingsFileTest& t) {
         EXPECT_EQ(t.Combo(IDC_COMBO_PORT)->currentIndex(), 0);
         EXPECT_EQ(t.Combo(IDC_COMBO_BAUD)->currentIndex(), 0) << "the key's default, 0";
         EXPECT_EQ(t.dlg->m_pageSingle.m_strSendText, u"");
         EXPECT_EQ(t.dlg->m_pageMulti.m_strItemText[0], u"");
         EXPECT_EQ(t.ShownPage(), kSingleSendTab);
       }},
      {"garbage inside a section",
       "[COMCONFIG]\r\n" + Garbage(4096) + "\r\n[SINGLE_SEND_CONFIG]\r\nSENDPERIOD=40\r\n",
       [](SettingsFileTest& t) { EXPECT_EQ(t.dlg->m_pageSingle.m_nPeriod, 40u); }},
      {"very long lines",
       std::string(300 * 1024, 'x') + "\r\n[COMCONFIG]\r\nCOM_NUM=" + std::string(100 * 1024, '7') +
           "\r\n[MUL_SEND_CONFIG_P00]\r\nSEND_CONTENT00=" + std::string(200 * 1024, 'c') +
           "\r\nSEND_CONTENT01=short\r\n",
       [](SettingsFileTest& t) {
         // A number of 100 * 1024 digits selects nothing, just as 300 does, instead of wrapping
         // round to some valid row.
         EXPECT_EQ(t.Combo(IDC_COMBO_PORT)->currentIndex(), -1) << "a number past the range";
         EXPECT_EQ(t.dlg->m_pageMulti.m_strItemText[0], std::u16string(259, u'c'));
         EXPECT_EQ(t.dlg->m_pageMulti.m_strItemText[1], u"short");
       }},
      {"duplicate sections and keys: the first of each is read",
       "[COMCONFIG]\r\nCOM_NUM=2\r\nCOM_NUM=4\r\n[MUL_SEND_CONFIG]\r\n"
       "MUL_SEND_CONFIG_CURTABNUM=1\r\n[COMCONFIG]\r\nCOM_NUM=5\r\nCOM_BAUDRATE=9\r\n"
       "[comconfig]\r\nCOM_PARITY=2\r\n",
       [](SettingsFileTest& t) {
         // Of the values 2, 4 and 5 the first wins. The baud rate 9 and the parity 2 stand only in
         // later sections of the name, so both combos stay at 0.
         EXPECT_EQ(t.Combo(IDC_COMBO_PORT)->currentIndex(), 2);
         EXPECT_EQ(t.Combo(IDC_COMBO_BAUD)->currentIndex(), 0);
         EXPECT_EQ(t.Combo(IDC_COMBO_PARITY)->currentIndex(), 0);
         EXPECT_EQ(t.ShownPage(), kMultiSendTab);
       }},
      {"lines without '=' or ']' and an unterminated section",
       "COM_NUM\r\n[COMCONFIG\r\nCOM_NUM=3\r\n=7\r\n[\r\n]\r\n",
       [](SettingsFileTest& t) { EXPECT_EQ(t.Combo(IDC_COMBO_PORT)->currentIndex(), 3); }},
  };
  for (const HandWrittenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.file);
    Start();
    EXPECT_TRUE(boxes.Texts().empty());
    c.check(*this);
    // The save that follows makes a file that loads what was shown.
    const int baud = Combo(IDC_COMBO_BAUD)->currentIndex();
    // The first Start read the malformed file; this restart saves it and reads the result. Running
    // the same check again shows that the save lost nothing that had been shown.
    Restart();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Combo(IDC_COMBO_BAUD)->currentIndex(), baud);
    c.check(*this);
    Stop();
  }
}

// prevent runs while the window is open and makes the coming save fail; allow undoes it. Cases
// that rely on folder permissions are skipped for root, whom these do not stop.
struct SaveFailureCase {
  const char* name;
  bool needsNonRoot;
  std::function<void(const fs::path& folder)> prevent;
  std::function<void(const fs::path& folder)> allow;
};

TEST_F(SettingsFileTest, AFailedSaveSaysSoAndKeepsThePreviousFile) {
  // Static, so that the lambdas in the table can use them without a capture: prevent stores the
  // old state here and allow puts it back.
  static rlimit oldLimit;
  static struct sigaction oldAction;
  const SaveFailureCase cases[] = {
      {"read-only folder", true, [](const fs::path& f) { chmod(f.c_str(), 0500); },
       [](const fs::path& f) { chmod(f.c_str(), 0700); }},
      // A full disk, as far as this process can tell: files may not grow
      // past 1 KiB. Root is bound by this limit too.
      {"file size limit", false,
       [](const fs::path&) {
         struct sigaction ignore {};
         // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails
         // with an error instead, and the program can report it.
         ignore.sa_handler = SIG_IGN;
         sigaction(SIGXFSZ, &ignore, &oldAction);
         getrlimit(RLIMIT_FSIZE, &oldLimit);
         rlimit small = oldLimit;
         // Only the soft limit is lowered. Lowering the hard limit as well would keep a process
         // without privileges from raising it again in allow.
         small.rlim_cur = 1024;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [](const fs::path&) {
         setrlimit(RLIMIT_FSIZE, &oldLimit);
         sigaction(SIGXFSZ, &oldAction, nullptr);
       }},
  };
  for (const SaveFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && geteuid() == 0) {
      std::printf("skipped \"%s\": root writes into a read-only folder\n", c.name);
      continue;
    }
    fs::remove(path);
    Start();
    Combo(IDC_COMBO_BAUD)->setCurrentIndex(9);
    Stop();
    const std::string before = Take();
    // An empty text would make the later comparison with the previous file pass without proving
    // anything.
    ASSERT_FALSE(before.empty());

    Start();
    // The save needs something new to write: a run that changes nothing shows no box even when the
    // file cannot be written.
    Combo(IDC_COMBO_BAUD)->setCurrentIndex(5);
    boxes.Clear();
    // The order matters: the window has loaded before the save is blocked, and allow follows Stop
    // at once, ahead of any ASSERT. An ASSERT that returned early would otherwise leave the size
    // limit on the whole process.
    c.prevent(folder);
    Stop();
    c.allow(folder);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), "无法保存设置文件：" + path.string());
    EXPECT_EQ(Take(), before) << "the previous file is whole";
    // Counts the entries of the folder: the settings file and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "no temporary file left";

    boxes.Clear();
    Start();
    // Index 9 is 115200, the value from before the failed save; the attempted index 5 left no
    // trace.
    EXPECT_EQ(Combo(IDC_COMBO_BAUD)->currentText(), QStringLiteral("115200"));
    Stop();
    EXPECT_TRUE(boxes.Texts().empty());
  }
}

// A period that is no number when the window closes: the save keeps the
// period the page had and still takes the fields after it (the prefix), and
// no box asks the closing window for a mend.
TEST_F(SettingsFileTest, APeriodThatIsNoNumberAtCloseLosesNoOtherField) {
  // A letter O in place of a zero, nothing at all, a minus sign, and 4294967296, which is one more
  // than 32 unsigned bits can hold. A typed minus is refused here, although -1 in the file loads
  // as a large period.
  for (const char16_t* period : {u"1O0", u"", u"-5", u"4294967296"}) {
    SCOPED_TRACE(qvtest::ToUtf8(period));
    Put("[SINGLE_SEND_CONFIG]\r\nSENDPERIOD=250\r\n");
    Start();
    CTab1Diag& single = dlg->m_pageSingle;
    Type(single, tab1::IDC_EDIT_SENDTEXT, u"AT");
    Click(single, tab1::IDC_CHECK_INSERT);
    Type(single, tab1::IDC_EDIT_INSERT, u"[%C]");
    Type(single, tab1::IDC_EDIT_PERIOD, period);
    boxes.Clear();
    Stop();
    EXPECT_TRUE(boxes.Texts().empty());
    const std::string saved = Take();
    // The match covers the section as a block: the period is the 250 from the file, while the
    // message and the prefix are the newly typed ones. This prefix ends without a blank and so has
    // no quotes.
    EXPECT_NE(saved.find("[SINGLE_SEND_CONFIG]\r\nSENDPERIOD=250\r\nSENDCONTENT=AT\r\n"
                         "SENDCONTENT_NEWLINE=0\r\nSENDINSERTDATA=[%C]\r\nHEX_SEND=0\r\n"),
              std::string::npos)
        << saved.substr(0, 300);
  }
}

// Looks at a link itself and not at its target, so an inode taken from the settings path tells
// whether the link was replaced. On failure the test is marked failed and zeros are returned.
struct stat Lstat(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(lstat(file.c_str(), &info), 0) << file;
  return info;
}

// A settings file the user may not write stays as it is, also for root,
// whom the system would let replace it: the save says it failed.
TEST_F(SettingsFileTest, AWriteProtectedFileIsNotReplaced) {
  struct Case {
    const char* name;
    mode_t mode;
    bool behindALink;
  } const cases[] = {
      {"mode 0444", 0444, false},
      {"mode 0400", 0400, false},
      {"mode 0444 behind a link", 0444, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before leaves a write-protected file or a link behind, so each case begins with an
    // empty folder.
    fs::remove_all(folder);
    fs::create_directory(folder);
    Start();  // a file from an earlier run
    Combo(IDC_COMBO_BAUD)->setCurrentIndex(9);
    Stop();
    // file is where the bytes really are, path is what the program opens. They differ only in the
    // link case, where the link text is relative and resolves inside the folder.
    const fs::path file = c.behindALink ? folder / "kept.ini" : path;
    if (c.behindALink) {
      fs::rename(path, file);
      fs::create_symlink("kept.ini", path);
    }
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    const std::string before = ReadBytes(file);
    const struct stat was = Lstat(file);

    Start();
    EXPECT_EQ(Combo(IDC_COMBO_BAUD)->currentIndex(), 9);
    Combo(IDC_COMBO_BAUD)->setCurrentIndex(5);
    boxes.Clear();
    Stop();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // The message names the path the program was given, even when the protected file lies behind a
    // link.
    EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), "无法保存设置文件：" + path.string());
    const struct stat now = Lstat(file);
    // A new file renamed over the old one would have another inode, so an equal number shows that
    // the file was not replaced, even by one with the same content.
    EXPECT_EQ(now.st_ino, was.st_ino);
    // The mask removes the file type bits and leaves the permission bits to compare.
    EXPECT_EQ(now.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(fs::is_symlink(path), c.behindALink);
    // The link case has two entries, the link and kept.ini; the others have only the settings
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), c.behindALink ? 2 : 1)
        << "no temporary file left";
  }
}

// A settings file that is a symbolic link loads from the file the links lead
// to, and the save replaces that file, in its own folder and with its mode,
// and keeps the links.
TEST_F(SettingsFileTest, TheSaveWritesThroughSymbolicLinks) {
  // The links are created in the order listed, and a target may not exist yet at that moment.
  struct Link {
    const char* file;  // in the test's folder
    std::string says;  // "%F" stands for the test's folder
  };
  struct Case {
    const char* name;
    std::vector<Link> links;  // the first is the settings file
    const char* target;       // in the test's folder
    bool targetExists;
  } const cases[] = {
      {"an absolute link into another folder",
       {{"Quilvan.ini", "%F/real/settings.ini"}},
       "real/settings.ini",
       true},
      {"a relative link beside it", {{"Quilvan.ini", "settings.ini"}}, "settings.ini", true},
      {"a link to a link",
       {{"Quilvan.ini", "hop.ini"}, {"hop.ini", "real/settings.ini"}},
       "real/settings.ini",
       true},
      {"a link to a file not made yet", {{"Quilvan.ini", "real/new.ini"}}, "real/new.ini", false},
  };
  // Only a leading "%F" is replaced. Any other text goes into the link as it stands, which keeps
  // relative links relative.
  const auto inFolder = [this](std::string text) {
    if (text.starts_with("%F")) text.replace(0, 2, folder.string());
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder / "real");
    const fs::path target = folder / c.target;
    // The program always writes its first file at path, so the file is made there and then moved
    // to the target, which frees the name for the link. Mode 0640 differs from the 0644 of a newly
    // made file, so a lost mode shows.
    if (c.targetExists) {
      Start();  // a file from an earlier run, moved behind the links
      Combo(IDC_COMBO_BAUD)->setCurrentIndex(9);
      Stop();
      fs::rename(path, target);
      ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    }
    for (const Link& link : c.links) fs::create_symlink(inFolder(link.says), folder / link.file);
    const ino_t linkInode = Lstat(path).st_ino;

    Start();
    // A link whose target is missing counts as no file, so the baud index is the first-run value
    // 3.
    EXPECT_EQ(Combo(IDC_COMBO_BAUD)->currentIndex(), c.targetExists ? 9 : 3);
    Combo(IDC_COMBO_BAUD)->setCurrentIndex(5);
    Stop();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(fs::is_symlink(path));
    // The same inode as before means the link was left alone and not removed and made again.
    EXPECT_EQ(Lstat(path).st_ino, linkInode);
    // With an error code, read_symlink returns an empty path when path is no longer a link, so the
    // check fails normally instead of an exception ending the test.
    std::error_code notALink;
    EXPECT_EQ(fs::read_symlink(path, notALink).string(), inFolder(c.links.front().says));
    EXPECT_NE(ReadBytes(target).find("COM_BAUDRATE=5\r\n"), std::string::npos);
    EXPECT_EQ(Lstat(target).st_mode & 07777, c.targetExists ? 0640u : 0644u);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      // Names such as settings.ini end in ".ini" and do not match; only a name with something more
      // after it, like "settings.ini.x", counts as left over.
      EXPECT_EQ(entry.path().filename().string().find(".ini."), std::string::npos)
          << "a temporary file left: " << entry.path();
    }

    // A second start shows that the saved file is also found again through the links.
    Start();
    EXPECT_EQ(Combo(IDC_COMBO_BAUD)->currentIndex(), 5);
    Stop();
  }
}

TEST_F(SettingsFileTest, ASaveWhereTheFolderCannotBeMadeSaysSo) {
  // A regular file cannot contain a folder, whoever asks, so unlike a read-only folder this
  // obstacle holds for root too.
  std::ofstream(folder / "blocked") << "a file where a folder belongs";
  UseSettingsFolder(folder / "blocked" / "quilvane");
  Start();
  Stop();
  // Nothing was changed in this run, yet a box is due: no settings file exists, so the first one
  // still has to be written.
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), "无法保存设置文件：" + path.string());
}

TEST_F(SettingsFileTest, TheSaveMakesTheMissingFoldersOfThePathChosenAtStartUp) {
  // Two levels are missing here, config and quilvane inside it, and neither is created by the
  // test.
  UseSettingsFolder(folder / "config" / "quilvane");
  const fs::path chosen = path;
  Start();
  EXPECT_EQ(dlg->m_strIniPath, chosen.string());
  // The path is chosen once: a later change of the environment does not move it.
  setenv("QUILVANE_SETTINGS_DIR", (folder / "elsewhere").c_str(), 1);
  Stop();
  EXPECT_TRUE(boxes.Texts().empty());
  // The content equals that of an ordinary first run, so creating the folders does not alter what
  // is saved.
  EXPECT_EQ(ReadBytes(chosen), Golden("first_run.ini"));
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

}  // namespace
