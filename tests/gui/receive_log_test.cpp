// SPDX-License-Identifier: GPL-3.0-or-later
// The receive log through the real main window and its settings dialog, with
// a pseudo-terminal as COM1 and real log files: what the file holds, starting
// and stopping, the refusals, the settings keys, and a failing file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "app/quilvane_dlg.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/profile.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/paint_counter.h"
#include "tests/testkit/file_calls_recorder.h"

using namespace platform;
using namespace res;
namespace log_ids = res::log_dlg;

namespace {

// Binary mode keeps CR LF pairs as they are, so comparisons see the exact bytes. A file that can't
// be opened reads as "", the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// True while this process has `path` open.
bool IsOpenHere(const std::string& path) {
  // Every entry in /proc/self/fd is a symlink to what that descriptor has open, so comparing link
  // targets finds the path.
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error_code overload matters because a descriptor can close between listing and reading
    // its link. That entry then yields an empty path instead of an exception.
    if (std::filesystem::read_symlink(fd.path(), error) == path) return true;
  }
  return false;
}

// Goes through a simulated mouse press and release on the Qt widget, so the dialog's own click
// handling runs. The id must belong to a button, or the cast gives null.
void ClickButton(const CDialog& dialog, int id) {
  QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)->GetWidget()),
                    Qt::LeftButton);
}

// The file dialog answers with `path`, or is cancelled.
void ChooseInFileDialog(std::optional<CString> path) {
  // The path is captured by value because the hook outlives this call. It stays installed until
  // RunLogSettings or TearDown clears it.
  SetFileDialogHook([path](const CFileDialog&) { return path; });
}

// Fixture that gives each test its own pseudo-terminal, temporary folder and main window. The
// ASSERTs inside its helpers return from the helper alone; the test body goes on after the
// recorded failure.
class ReceiveLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/qv-log-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    CreateWindow();
  }
  // The hooks go first because they may refer to locals of the finished test. The window goes
  // before the folder, so that the log is closed by the time its file is removed.
  void TearDown() override {
    SetModalDialogHook(nullptr);
    SetFileDialogHook(nullptr);
    DestroyWindow();
    qvtest::SetPortMap("");
    std::filesystem::remove_all(dir);
  }

  void CreateWindow() {
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
    // Redirects the settings into the temporary folder, so that what a test saves with OK lands
    // there and is removed with it.
    dlg->m_strIniPath = IniPath();
  }
  // May be called twice: a test that destroys the window itself leaves dlg null, and the call from
  // TearDown then returns at once.
  void DestroyWindow() {
    if (!dlg) return;
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    dlg.reset();
  }
  std::string IniPath() const { return dir + "/Quilvan.ini"; }
  std::string PathOf(const std::string& name) const { return dir + "/" + name; }

  template <class W>
  W* Widget(int id) {
    return qobject_cast<W*>(dlg->GetDlgItem(id)->GetWidget());
  }
  void Click(int id) { QTest::mouseClick(Widget<QAbstractButton>(id), Qt::LeftButton); }
  CString Text(int id) { return dlg->GetDlgItem(id)->GetWindowText(); }
  bool LogChecked() { return Widget<QCheckBox>(IDC_CHECK_LOG)->isChecked(); }

  // The open button is a toggle. This helper expects a closed port; tests close the port by
  // clicking the same button again.
  void Open() {
    Click(IDC_BTN_OPEN);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }

  // Runs the log settings dialog with `inDialog` acting in it.
  void RunLogSettings(const std::function<void(CDialog&)>& inDialog) {
    // The hook has to be in place before the click, since the click opens the modal dialog and the
    // hook acts inside it. It refers to inDialog by reference, so it is removed before this
    // function returns.
    SetModalDialogHook([&](CDialog& dialog) { inDialog(dialog); });
    Click(IDC_BTN_LOGSET);
    SetModalDialogHook(nullptr);
    // Also drops the answer that Browse left installed, so a later file dialog doesn't receive an
    // old path.
    SetFileDialogHook(nullptr);
  }
  static void Browse(CDialog& dialog, const std::string& path) {
    ChooseInFileDialog(QString::fromStdString(path).toStdU16String());
    ClickButton(dialog, log_ids::IDC_BTN_LOGBROWSE);
  }
  static void TypeHeader(CDialog& dialog, const QString& header) {
    auto* edit =
        qobject_cast<QLineEdit*>(dialog.GetDlgItem(log_ids::IDC_EDIT_LOGHEAD)->GetWidget());
    // The dialog may still show the previous header. Without clearing, the typed text would be
    // added to it, and an empty header could not be set.
    edit->clear();
    // Key by key, each with its character (QTest::keyClicks knows ASCII only).
    for (const QChar ch : header) {
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
  // Chooses the log file and the header in the settings dialog, with OK.
  void ConfigureLog(const std::string& path, const QString& header) {
    RunLogSettings([&](CDialog& dialog) {
      Browse(dialog, path);
      TypeHeader(dialog, header);
      ClickButton(dialog, log_ids::IDOK);
    });
  }
  // Clicking the check box toggles logging, so it must be off here. A refused start fails at the
  // first assertion, because m_bLogging then stays 0.
  void StartLogging() {
    Click(IDC_CHECK_LOG);
    ASSERT_EQ(dlg->m_bLogging, 1);
    ASSERT_TRUE(LogChecked());
  }
  // Tests read the file right after this without polling. They rely on the click not returning
  // until the pending bytes are written and the file is closed.
  void StopLogging() {
    Click(IDC_CHECK_LOG);
    ASSERT_EQ(dlg->m_bLogging, 0);
  }
  // The clock stands at 2017-03-05 09:04:07 and no longer ticks.
  void FixClock() {
    // Call it after StartLogging: starting restarts the clock timer and reads the time afresh,
    // which would overwrite the fields set here.
    dlg->KillTimer(IDT_CLOCK);
    dlg->m_nYear = 2017;
    dlg->m_nMonth = 3;
    dlg->m_nDay = 5;
    dlg->m_nHour = 9;
    dlg->m_nMinute = 4;
    dlg->m_nSecond = 7;
  }
  // Sends `bytes` from the device and waits until the window has taken them.
  void Send(const std::string& bytes) {
    // The target is computed before writing, since the count may move as soon as the bytes are
    // out. With 10 bytes counted and 3 sent, the wait is for the counter to show 13. Empty input
    // just waits for the current count.
    const long expected = dlg->m_nRxCount + static_cast<long>(bytes.size());
    device.Write(bytes);
    ASSERT_TRUE(qvtest::WaitUntil([&] {
      return Text(IDC_EDIT_RXCOUNT) == FormatDecimal(expected);
    })) << "counter shows "
        << qvtest::ToUtf8(Text(IDC_EDIT_RXCOUNT));
  }

  // The log's own thread writes the file: waits until it holds `expected`.
  static void ExpectFileBecomes(const std::string& path, const std::string& expected) {
    // Polls because a batch can be counted in the window before the log's thread has written it.
    // On a timeout the message shows what the file holds instead.
    EXPECT_TRUE(qvtest::WaitUntil([&] { return ReadFile(path) == expected; }))
        << "the file holds " << ReadFile(path);
  }

  // From the next start of logging the log file's writes and syncs go to a
  // recorder instead of the system.
  std::shared_ptr<qvtest::FileCallsRecorder> RecordFileCalls() {
    // The recorder is shared between the test and the log file, so the test can inspect or release
    // it while logging runs and after it ends. Call this before StartLogging.
    auto calls = std::make_shared<qvtest::FileCallsRecorder>();
    dlg->m_logFile.SetCalls(calls);
    return calls;
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  std::string dir;
  // Null after DestroyWindow. Helpers that reach for a control must not be used until CreateWindow
  // has run again.
  std::unique_ptr<CQuilvaneDlg> dlg;
};

// Nothing is written until the first line feed after the start. That line feed is written, and
// every line feed is followed by a header, so the file ends with a header whose line has not come
// yet. "x\nab\r\ncd\r\n" loses "x" and gives a line feed, header, "ab\r\n", header, "cd\r\n",
// header.
TEST_F(ReceiveLogTest, FileHoldsTheRawBytesFromTheFirstLineFeedWithHeaders) {
  // In the template %M is the month and %m the minute, so 03 and 04 must appear in that order. The
  // final blank belongs to the header.
  const std::string date = "2017-03-05 09:04:07 ";
  struct Case {
    const char* name;
    QString header;
    bool hexDisplay;
    std::string beforeStart;  // received before logging starts
    // The number is raised before it is printed: 99999998 prints 99999999 first, then wraps to
    // 00000000 and goes on with 00000001. Each %C raises it, so "%C%C" prints 1 and 2 in one
    // header, 3 and 4 in the next.
    int lineSeq;              // set after the start; -1 leaves it
    // The cases with a NUL byte give the string length explicitly, 8 sent and 10 expected, because
    // a plain literal would end at the NUL.
    std::string bytes;
    std::string expected;
  } const cases[] = {
      {"date header", "%Y-%M-%D %h:%m:%s ", false, "", -1, "x\nab\r\ncd\r\n",
       "\n" + date + "ab\r\n" + date + "cd\r\n" + date},
      {"started in the middle of a line", "[%C]", false, "abc", -1, "def\nghi\r\n",
       "\n[00000001]ghi\r\n[00000002]"},
      {"line number wraps after 99999999", "[%C]", false, "", 99999998, "\na\nb\n",
       "\n[99999999]a\n[00000000]b\n[00000001]"},
      {"two line numbers per header", "%C%C", false, "", -1, "\nx\n",
       "\n0000000100000002x\n0000000300000004"},
      {"empty header", "", false, "", -1, "skip\nraw\r\n", "\nraw\r\n"},
      {"bytes of every value, text display", "|", false, "", -1,
       std::string("\n\0\x7F\x80\xC4\xE3\xFF\n", 8),
       std::string("\n|\0\x7F\x80\xC4\xE3\xFF\n|", 10)},
      {"bytes of every value, hex display", "|", true, "", -1,
       std::string("\n\0\x7F\x80\xC4\xE3\xFF\n", 8),
       std::string("\n|\0\x7F\x80\xC4\xE3\xFF\n|", 10)},
  };
  Open();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("case" + std::to_string(++n) + ".log");
    ConfigureLog(path, c.header);
    Widget<QCheckBox>(IDC_CHECK_HEXDISP)->setChecked(c.hexDisplay);
    // Arrives while the port is open but logging is off. With "abc" here and "def\n" after the
    // start, neither part of that line reaches the file.
    Send(c.beforeStart);
    StartLogging();
    FixClock();
    // Has to follow StartLogging, which sets the line number back to 0.
    if (c.lineSeq >= 0) dlg->m_nLogLineSeq = c.lineSeq;
    Send(c.bytes);
    StopLogging();
    EXPECT_EQ(ReadFile(path), c.expected);
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ReceiveLogTest, StartAndStopRestartTheClockAndTellTheUser) {
  const std::string path = PathOf("run.log");
  ConfigureLog(path, "[%C]%Y ");
  // Closing the port stopped the clock; its fields went stale.
  Open();
  // This second click closes the port; the Open below brings it back without restarting the clock,
  // as the assertion after it checks.
  Click(IDC_BTN_OPEN);
  Open();
  ASSERT_FALSE(dlg->IsTimerRunning(IDT_CLOCK));
  // Both planted values must be replaced by the start: the year 1999 by the real one, and the line
  // number 41 by 0, so that the first header prints 00000001.
  dlg->m_nYear = 1999;
  dlg->m_nLogLineSeq = 41;

  StartLogging();
  EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "创建日志文件成功,正在记录. " + path);
  EXPECT_TRUE(dlg->IsTimerRunning(IDT_CLOCK));
  EXPECT_EQ(dlg->m_nClockTimerId, static_cast<int>(IDT_CLOCK));
  EXPECT_EQ(dlg->m_nLogLineSeq, 0);
  EXPECT_GE(dlg->m_nYear, 2024) << "the clock is read when logging starts";
  EXPECT_TRUE(IsOpenHere(path));
  Send("\na\n");
  // The clock is running here, so the header uses the year alone; a ticking second can't change
  // the expected text.
  const std::string year = std::to_string(dlg->m_nYear);
  ExpectFileBecomes(path, "\n[00000001]" + year + " a\n[00000002]" + year + " ");

  StopLogging();
  EXPECT_FALSE(LogChecked());
  EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "取消了日志记录.");
  EXPECT_FALSE(dlg->IsTimerRunning(IDT_CLOCK));
  EXPECT_EQ(dlg->m_nClockTimerId, 0);
  EXPECT_FALSE(IsOpenHere(path));
  // Taken after the stop as the reference: bytes received later still count in the window but must
  // leave the file as it is.
  const std::string logged = ReadFile(path);
  Send("b\n");
  EXPECT_EQ(ReadFile(path), logged);
  EXPECT_TRUE(boxes.Texts().empty());
}

// Each refusal shows one message box, leaves m_bLogging at 0, takes the tick back out of the check
// box and leaves the hint text alone.
TEST_F(ReceiveLogTest, RefusalsClearTheCheckBox) {
  struct Case {
    const char* name;
    bool portOpen;
    std::string fileName;  // chosen in the settings dialog; "" chooses none
    const char* message;
  } const cases[] = {
      {"port closed", false, PathOf("a.log"), "请先打开串口"},
      {"no file name", true, "", "请指定日志文件名"},
      {"file cannot be created", true, PathOf("missing/a.log"), "创建日志文件不成功"},
      {"file is a folder", true, dir, "创建日志文件不成功"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case keeps an open port or a chosen file name from the previous case
    // from deciding the outcome.
    DestroyWindow();
    CreateWindow();
    boxes.Clear();
    if (!c.fileName.empty()) ConfigureLog(c.fileName, "");
    if (c.portOpen) Open();
    // Read after Open and just before the click, so that a change can come from the refused start
    // alone.
    const CString hint = Text(IDC_EDIT_HINT);
    Click(IDC_CHECK_LOG);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), c.message);
    EXPECT_FALSE(LogChecked());
    EXPECT_EQ(dlg->m_bLogging, 0);
    EXPECT_EQ(Text(IDC_EDIT_HINT), hint);
  }
}

TEST_F(ReceiveLogTest, EveryStartEmptiesAnExistingFile) {
  const std::string path = PathOf("old.log");
  std::ofstream(path) << "an earlier log\n";
  ConfigureLog(path, "");
  Open();
  StartLogging();
  // The file is emptied by the start itself, before a single byte has been received.
  EXPECT_EQ(ReadFile(path), "");
  Send("\nfirst run");
  StopLogging();
  EXPECT_EQ(ReadFile(path), "\nfirst run");
  StartLogging();
  EXPECT_EQ(ReadFile(path), "");
  // The second run waits for its own first line feed, so "waits" is dropped. "second run" has no
  // line feed after it and is still written by the stop.
  Send("waits\nsecond run");
  StopLogging();
  EXPECT_EQ(ReadFile(path), "\nsecond run");
}

TEST_F(ReceiveLogTest, ClosingThePortStopsTheLog) {
  const std::string path = PathOf("port.log");
  ConfigureLog(path, "#");
  Open();
  StartLogging();
  Send("\na\n");
  // Closes the port without touching the check box. The log must be stopped, its file closed and
  // the box cleared as a side effect.
  Click(IDC_BTN_OPEN);
  EXPECT_EQ(dlg->m_bPortOpen, 0);
  EXPECT_EQ(dlg->m_bLogging, 0);
  EXPECT_FALSE(LogChecked());
  EXPECT_FALSE(dlg->IsTimerRunning(IDT_CLOCK));
  EXPECT_FALSE(IsOpenHere(path));
  Open();
  Send("b\n");
  // "b" arrived after the port was opened again. Reopening doesn't resume logging, so the file
  // still ends with the header written after "a".
  EXPECT_EQ(ReadFile(path), "\n#a\n#");
}

TEST_F(ReceiveLogTest, DestroyingTheWindowClosesTheLog) {
  const std::string path = PathOf("destroy.log");
  ConfigureLog(path, "#");
  Open();
  StartLogging();
  Send("\nlast line\n");
  // Logging is still on here. Destruction has to write out what is pending and close the file, as
  // the two checks below show.
  DestroyWindow();
  EXPECT_FALSE(IsOpenHere(path));
  EXPECT_EQ(ReadFile(path), "\n#last line\n#");
}

// A header is written right after its line feed, ahead of the next line. "[A]" is therefore
// already in the file when the template changes, "y" joins it, and "[B]" first appears after the
// line feed of "y". The new file name doesn't move a running log.
TEST_F(ReceiveLogTest, HeaderChangedWhileLoggingTakesEffectInTheSameFile) {
  const std::string path = PathOf("first.log");
  const std::string other = PathOf("second.log");
  ConfigureLog(path, "[A]");
  Open();
  StartLogging();
  Send("\nx\n");
  ConfigureLog(other, "[B]");
  Send("y\n");
  EXPECT_EQ(ReadFile(path), "\n[A]x\n[A]y\n[B]");
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(dlg->m_bLogging, 1);
}

TEST_F(ReceiveLogTest, SettingsKeysAreWrittenAtOkOnly) {
  const std::string path = PathOf("日志.txt");
  const CString header = u"时间%h:%m ";
  // Cancel has to come first, because its checks need a settings file that doesn't exist yet. OK
  // leaves the loop, and its results are checked below.
  for (const int button : {log_ids::IDCANCEL, log_ids::IDOK}) {
    RunLogSettings([&](CDialog& dialog) {
      Browse(dialog, path);
      TypeHeader(dialog, QString::fromStdU16String(header));
      ClickButton(dialog, button);
    });
    if (button == log_ids::IDOK) break;
    // Cancel: nothing changes, nothing is written.
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
    EXPECT_EQ(dlg->m_strLogFileName, u"");
    EXPECT_EQ(dlg->m_strLogHeader, u"");
    EXPECT_STREQ(dlg->m_szLogHeaderAnsi, "");
  }
  const CString pathText = QString::fromStdString(path).toStdU16String();
  EXPECT_EQ(dlg->m_strLogFileName, pathText);
  EXPECT_EQ(dlg->m_strLogHeader, header);
  // The header is kept twice, as UTF-16 text and as GBK bytes: 时 is CA B1 and 间 is BC E4. The
  // ASCII rest is the same in both.
  EXPECT_STREQ(dlg->m_szLogHeaderAnsi, "\xCA\xB1\xBC\xE4%h:%m ");
  // The trailing blank of the template survives (the value is quoted).
  EXPECT_EQ(GetProfileString(u"LOGCONFIG", u"LOGHEADAPPEND", u"-", 260, IniPath()), u"时间%h:%m ");
  EXPECT_EQ(GetProfileString(u"LOGCONFIG", u"LOGFILENAME", u"-", 260, IniPath()), pathText);
  const std::string ini = ReadFile(IniPath());
  // Fixes the order of the two keys in the file, which reading them back by name would not show.
  EXPECT_LT(ini.find("LOGHEADAPPEND"), ini.find("LOGFILENAME")) << ini;
}

TEST_F(ReceiveLogTest, SettingsThatCannotBeSavedAtOkSaySo) {
  // A file where the settings folder belongs: no folder can be made there,
  // for root too.
  std::ofstream(dir + "/blocked") << "not a folder";
  // A path component that is a regular file makes creating the folders below it fail, whatever the
  // permissions are.
  dlg->m_strIniPath = dir + "/blocked/quilvane/Quilvan.ini";
  const std::string path = PathOf("日志.txt");
  ConfigureLog(path, QStringLiteral("[%C]"));
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), "无法保存设置文件：" + dlg->m_strIniPath);
  // The dialog's values are in force for this run all the same.
  EXPECT_EQ(dlg->m_strLogHeader, u"[%C]");
  EXPECT_EQ(dlg->m_strLogFileName, QString::fromStdString(path).toStdU16String());
}

TEST_F(ReceiveLogTest, DialogKeepsWhatABrowsePutThereAfterCancel) {
  const std::string path = PathOf("kept.log");
  RunLogSettings([&](CDialog& dialog) {
    // Typing before browsing is the point: the browse must take the typed header into the dialog's
    // members before it refreshes the controls from them.
    TypeHeader(dialog, "typed first ");
    Browse(dialog, path);
    // The browse wrote the members back: the typed header is still there.
    EXPECT_EQ(dialog.GetDlgItemText(log_ids::IDC_EDIT_LOGHEAD), u"typed first ");
    EXPECT_EQ(qvtest::ToUtf8(dialog.GetDlgItemText(log_ids::IDC_EDIT_LOGFILE)), path);
    ClickButton(dialog, log_ids::IDCANCEL);
  });
  // Cancel keeps the browsed values inside the dialog, which shows them at its next opening, while
  // the main window's settings stay untouched until OK.
  EXPECT_EQ(dlg->m_strLogFileName, u"");

  RunLogSettings([&](CDialog& dialog) {
    EXPECT_EQ(qvtest::ToUtf8(dialog.GetDlgItemText(log_ids::IDC_EDIT_LOGFILE)), path);
    EXPECT_EQ(dialog.GetDlgItemText(log_ids::IDC_EDIT_LOGHEAD), u"typed first ");
    ChooseInFileDialog(std::nullopt);  // a cancelled browse changes nothing
    ClickButton(dialog, log_ids::IDC_BTN_LOGBROWSE);
    EXPECT_EQ(qvtest::ToUtf8(dialog.GetDlgItemText(log_ids::IDC_EDIT_LOGFILE)), path);
    ClickButton(dialog, log_ids::IDOK);
  });
  EXPECT_EQ(qvtest::ToUtf8(dlg->m_strLogFileName), path);
  EXPECT_EQ(dlg->m_strLogHeader, u"typed first ");
}

TEST_F(ReceiveLogTest, SettingsDialogAndItsBrowse) {
  // Proves that the hook ran. Its checks on the file dialog would otherwise be skipped without any
  // failure.
  bool browsed = false;
  RunLogSettings([&](CDialog& dialog) {
    EXPECT_EQ(qvtest::ToUtf8(dialog.GetWindowText()), "日志对话框－仅记录字符形式，不记录16进制");
    EXPECT_TRUE(
        dialog.GetDlgItem(log_ids::IDC_EDIT_LOGFILE)->GetWidget()->property("readOnly").toBool());
    SetFileDialogHook([&](const CFileDialog& d) -> std::optional<CString> {
      browsed = true;
      EXPECT_TRUE(d.IsOpenDialog());
      EXPECT_EQ(d.DefaultExt(), u"");
      EXPECT_EQ(d.InitialFileName(), u"");
      EXPECT_EQ(d.Flags(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
      EXPECT_EQ(d.Filter(), u"文本文件(*.txt)|*.txt| 所有文件(*.*)|*.*||");
      EXPECT_EQ(qvtest::ToUtf8(d.Title()), "选择打开文件");
      return std::nullopt;
    });
    ClickButton(dialog, log_ids::IDC_BTN_LOGBROWSE);
    ClickButton(dialog, log_ids::IDCANCEL);
  });
  EXPECT_TRUE(browsed);
}

// The template is cut to fit 255 bytes. 200 times "%C" is 400 bytes: 127 whole pairs make 254, and
// a lone "%" fills byte 255 but adds nothing to the file. 130 times 你 is 260 bytes: byte 255 would
// split a character, so 127 whole ones, 254 bytes, are kept.
TEST_F(ReceiveLogTest, LongTemplatesStayWithinTheirBuffers) {
  std::string numbers;  // the headers' line numbers 1 to 127
  for (int i = 1; i <= 127; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", i);
    numbers += digits;
  }
  std::string characters;  // 127 times the GBK bytes of 你
  for (int i = 0; i < 127; ++i) characters += "\xC4\xE3";
  struct Case {
    const char* name;
    QString header;
    size_t storedBytes;
    std::string firstHeader;
  } const cases[] = {
      {"200 line numbers", QString("%C").repeated(200), 255, numbers},
      {"130 double-byte characters", QString::fromUtf8("你").repeated(130), 254, characters},
  };
  Open();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("long" + std::to_string(++n) + ".log");
    RunLogSettings([&](CDialog& dialog) {
      Browse(dialog, path);
      dialog.SetDlgItemText(log_ids::IDC_EDIT_LOGHEAD, c.header.toStdU16String());
      ClickButton(dialog, log_ids::IDOK);
    });
    EXPECT_EQ(std::strlen(dlg->m_szLogHeaderAnsi), c.storedBytes);
    // The size of 1024 leaves room for the 400 characters of the longer template. The cut applies
    // to the byte copy used for logging, not to the saved text.
    EXPECT_EQ(GetProfileString(u"LOGCONFIG", u"LOGHEADAPPEND", u"", 1024, IniPath()),
              c.header.toStdU16String())
        << "the settings file keeps the whole template";
    StartLogging();
    // A single line feed produces exactly one header, so the file shows the whole expansion and
    // nothing else.
    Send("\n");
    StopLogging();
    EXPECT_EQ(ReadFile(path), "\n" + c.firstHeader);
  }
}

TEST_F(ReceiveLogTest, FailedWriteStopsLoggingAndTellsOnceOutsideTheLock) {
  std::vector<std::string> texts;
  std::vector<bool> lockFree;
  SetMessageBoxHook([&](const CString& text, UINT) {
    texts.push_back(qvtest::ToUtf8(text));
    // Tries the receive lock while the message is up, without blocking. Had it been held across
    // the message box, this would record false.
    std::unique_lock<std::mutex> lock(dlg->m_serial.m_rxMutex, std::try_to_lock);
    lockFree.push_back(lock.owns_lock());
    return IDOK;
  });
  // On Linux /dev/full opens normally but fails every write with "no space left", so logging
  // starts and then breaks at its first batch.
  ConfigureLog("/dev/full", "[%C]");
  Open();
  StartLogging();
  Send("\na\nb\n");
  ASSERT_TRUE(qvtest::WaitUntil([&] { return !texts.empty(); }));
  EXPECT_EQ(texts, std::vector<std::string>{"写日志文件失败，已停止记录"});
  EXPECT_EQ(lockFree, std::vector<bool>{true});
  EXPECT_EQ(dlg->m_bLogging, 0);
  EXPECT_FALSE(LogChecked());
  EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "取消了日志记录.");
  EXPECT_FALSE(dlg->IsTimerRunning(IDT_CLOCK));
  EXPECT_FALSE(IsOpenHere("/dev/full"));
  // The receive display went on, and nothing more is reported.
  Send("c\nd\n");
  // Leaves time for a second message to appear, should the bytes received after the failure cause
  // one.
  QTest::qWait(100);
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_EQ(Text(IDC_EDIT_RECV), u"\r\na\r\nb\r\nc\r\nd\r\n");
  // The hook refers to the local vectors above, so it must be gone before they are.
  SetMessageBoxHook(nullptr);
}

TEST_F(ReceiveLogTest, EachBatchReachesTheFileInOneWrite) {
  ConfigureLog(PathOf("batches.log"), "#");
  Open();
  const auto calls = RecordFileCalls();
  StartLogging();
  Send("skipped\nfirst\r\nsecond\r\nthird\r\n");
  Send("fourth\r\nfif");
  StopLogging();
  // One batch gives one write, with the headers already between its lines. The second write starts
  // without "#" because the first ended with it, and the unfinished "fif" doesn't wait for its
  // line end.
  EXPECT_EQ(calls->Writes(),
            (std::vector<std::string>{"\n#first\r\n#second\r\n#third\r\n#", "fourth\r\n#fif"}));
}

TEST_F(ReceiveLogTest, SyncThatDoesNotReturnStopsNeitherTheWindowNorTheReader) {
  dlg->ShowWindow(SW_SHOW);
  // Paint events are delivered to an exposed window, and the paint counts below depend on them.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
  ConfigureLog(PathOf("slow.log"), "");
  Open();
  const auto calls = RecordFileCalls();
  calls->HoldSyncs(true);
  StartLogging();
  Send("\nline 1\r\n");
  // Later lines must arrive while the sync is stuck, so the test first makes sure that it has
  // begun.
  ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsBegun == 1; }));
  auto* area = qobject_cast<detail::MultiLineEdit*>(dlg->GetDlgItem(IDC_EDIT_RECV)->GetWidget());
  qvtest::PaintCounter paints(area->viewport());
  std::string expected = "\nline 1\r\n";
  for (int i = 2; i <= 5; ++i) {
    const std::string line = "line " + std::to_string(i);
    Send(line + "\r\n");  // the reader delivers, the window counts
    expected += line + "\r\n";
    const int paintsBefore = paints.paints;
    EXPECT_TRUE(qvtest::WaitUntil([&] {
      const auto shown = area->ShownLines();
      // Every line sent ends with a line break, so the last line shown is empty and the newest
      // text is the one before it. The higher paint count shows that it was really drawn.
      return paints.paints > paintsBefore && shown.size() >= 2 &&
             shown[shown.size() - 2].text.toStdString() == line;
    })) << "the area shows "
        << line;
  }
  EXPECT_TRUE(calls->WaitFor([&] { return calls->content == expected; }))
      << "every batch reached the file while the sync hung";
  {
    // The recorder is filled from the log's threads, so its fields are read under its mutex. One
    // sync begun and none ended means that no second sync was started behind the stuck one.
    std::lock_guard<std::mutex> lock(calls->mutex);
    EXPECT_EQ(calls->syncsBegun, 1);
    EXPECT_EQ(calls->syncsEnded, 0);
    EXPECT_NE(calls->syncThreads.at(0), std::this_thread::get_id());
  }
  // Released before the stop; a sync still stuck would make StopLogging wait for its time limit
  // and then report a failure.
  calls->HoldSyncs(false);
  StopLogging();
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ReceiveLogTest, FailedWriteOrSyncStopsLoggingAndTellsOnce) {
  struct Case {
    const char* name;
    // Calls that still succeed before one fails: 0 fails the first call, -1 sets no limit.
    int writesLeft;
    int syncsLeft;
  } const cases[] = {
      {"failed write", 0, -1},
      {"failed sync", -1, 0},
  };
  ConfigureLog(PathOf("failing.log"), "");
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Clear();
    // A new recorder for each case, installed before the start, so the failure set for one case
    // doesn't reach the next.
    const auto calls = RecordFileCalls();
    calls->writesLeft = c.writesLeft;
    calls->syncsLeft = c.syncsLeft;
    StartLogging();
    Send("\na\r\n");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(dlg->m_bLogging, 0);
    EXPECT_FALSE(LogChecked());
    EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "取消了日志记录.");
    Send("b\r\nc\r\n");
    QTest::qWait(300);  // longer than the sync interval
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), "写日志文件失败，已停止记录");
  }
}

// A disk that never answers holds the window at most two seconds whichever
// way logging ends; the log is then not known to be on the disk, and where
// the window stays, the user is told.
TEST_F(ReceiveLogTest, StoppingWaitsForTheLastSyncAtMostTwoSeconds) {
  struct Case {
    const char* name;
    std::function<void()> stop;
    bool told;
  } const cases[] = {
      {"unchecking the log", [&] { Click(IDC_CHECK_LOG); }, true},
      {"closing the port", [&] { Click(IDC_BTN_OPEN); }, true},
      {"destroying the window", [&] { DestroyWindow(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!dlg) CreateWindow();
    boxes.Clear();
    ConfigureLog(PathOf("stuck.log"), "");
    // The case that closes the port leaves it closed, and a rebuilt window starts with it closed;
    // otherwise it is still open and a click would close it.
    if (dlg->m_bPortOpen == 0) Open();
    const auto calls = RecordFileCalls();
    calls->HoldSyncs(true);
    StartLogging();
    Send("\na\r\n");
    // The stop has something to wait for only once a sync is under way.
    ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsBegun == 1; }));
    QElapsedTimer stopping;
    stopping.start();
    c.stop();
    const qint64 waitedMs = stopping.elapsed();
    // The lower bound shows that the stop really waited; the upper one is far above two seconds,
    // so a slow machine doesn't fail the test.
    EXPECT_GE(waitedMs, 2000) << "it waited for the sync";
    EXPECT_LT(waitedMs, 10000) << "and then gave up";
    if (dlg) {
      EXPECT_EQ(dlg->m_bLogging, 0);
      EXPECT_FALSE(LogChecked());
    }
    // The message is posted after the handler: wait for it to appear.
    if (c.told) {
      ASSERT_TRUE(qvtest::WaitUntil([&] { return !boxes.Texts().empty(); }));
    }
    std::vector<std::string> expected;
    if (c.told) expected.push_back("写日志文件失败，已停止记录");
    std::vector<std::string> shown;
    for (const CString& text : boxes.Texts()) shown.push_back(qvtest::ToUtf8(text));
    EXPECT_EQ(shown, expected);
    // The disk answers at last: the sync thread ends on its own.
    calls->HoldSyncs(false);
    // Waits for the released sync to end before the next case starts its own log.
    ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsEnded == 1; }));
  }
}

// A FIFO as the log whose reader stops reading: the window keeps answering
// while the log's write waits, and after the stall bound the log fails as a
// failed write does. A watchdog drains the FIFO should the window hang, so
// that the test fails instead of hanging.
TEST_F(ReceiveLogTest, PipeWhoseReaderStopsNeverHoldsTheWindow) {
  const std::string path = PathOf("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // The read end is opened first and without blocking, since opening a FIFO for writing needs a
  // reader. It stays open to the end: with no reader a write would fail at once instead of
  // waiting.
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);  // the least a pipe holds
  ConfigureLog(path, "");
  Open();
  StartLogging();

  std::atomic<bool> answered{false};
  std::atomic<bool> hung{false};
  std::atomic<bool> done{false};
  // Drains the FIFO from 15 s on, should the window still wait for it then,
  // until the test is over.
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Leaves early once the window has answered, so a passing run doesn't take the full 15
    // seconds.
    while (!answered && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (answered) return;
    hung = true;
    char bytes[4096];
    while (!done) {
      // The read end is non-blocking: an empty pipe gives -1 at once, and the short sleep keeps
      // the loop from spinning.
      if (read(reader, bytes, sizeof bytes) <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  std::string lines;
  for (int i = 0; i < 400; ++i) lines += "a line of the flood that the pipe cannot take\n";
  // Written straight to the device, not with Send, which would wait for the counter. 400 lines of
  // 46 bytes and one line feed make 18401 bytes, against a pipe of 4096.
  device.Write("\n" + lines);  // 18 KB, four times what the pipe holds
  // A queued call runs when the window thread gets back to its event loop, so it shows that the
  // thread isn't held by the log.
  QMetaObject::invokeMethod(
      dlg->GetWidget(), [&] { answered = true; }, Qt::QueuedConnection);
  // The 30 seconds exceed the watchdog's 15, so a hung window is freed by the draining and the
  // test can go on to report it.
  EXPECT_TRUE(qvtest::WaitUntil([&] { return answered.load(); }, 30000));
  answered = true;
  EXPECT_FALSE(hung) << "the window thread waited for the pipe";

  EXPECT_TRUE(qvtest::WaitUntil([&] { return !boxes.Texts().empty(); }));
  std::vector<std::string> told;
  for (const CString& text : boxes.Texts()) told.push_back(qvtest::ToUtf8(text));
  EXPECT_EQ(told, std::vector<std::string>{"写日志文件失败，已停止记录"});
  EXPECT_EQ(dlg->m_bLogging, 0);
  EXPECT_FALSE(LogChecked());
  EXPECT_EQ(qvtest::ToUtf8(Text(IDC_EDIT_HINT)), "取消了日志记录.");
  // Must be set before the join, because a watchdog that has begun draining loops until it sees
  // it. The descriptor is closed after the join, as the watchdog reads from it.
  done = true;
  watchdog.join();
  close(reader);
}

TEST_F(ReceiveLogTest, FileEmptiedWhileLoggingIsWrittenFromItsStart) {
  const std::string path = PathOf("emptied.log");
  ConfigureLog(path, "#");
  Open();
  StartLogging();
  Send("\nbefore\n");
  // The old bytes must be in the file before it is emptied, or the truncation would have nothing
  // to remove.
  ExpectFileBecomes(path, "\n#before\n#");
  ASSERT_EQ(truncate(path.c_str(), 0), 0);  // as ": > file" does
  Send("after\n");
  StopLogging();
  // Ten bytes were in the file before. A write at the old position would leave ten zeros ahead of
  // "after". The header for this line was cut away with them, so "after" stands without "#".
  EXPECT_EQ(ReadFile(path), "after\n#") << "no zeros where the old bytes were";
}

TEST_F(ReceiveLogTest, FileDeletedOrReplacedWhileLoggingIsToldOnce) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> act;
  } const cases[] = {
      {"deleted", [](const std::string& path) { std::filesystem::remove(path); }},
      {"replaced",
       [](const std::string& path) {
         std::ofstream(path + ".new") << "another file";
         // Renaming over the path gives the name to another file, while the log's open descriptor
         // still refers to the old one.
         std::filesystem::rename(path + ".new", path);
       }},
  };
  Open();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("gone" + std::to_string(++n) + ".log");
    ConfigureLog(path, "");
    StartLogging();
    Send("\nfirst\n");
    c.act(path);
    const std::string told = "日志文件已被删除或替换,请重新开始记录. " + path;
    bool shown = false;
    // The notice depends on when the next sync runs, so data is sent repeatedly: up to 50 rounds
    // of about 200 ms, roughly 10 seconds.
    for (int i = 0; i < 50 && !shown; ++i) {
      Send("more\n");  // the check comes with the next sync
      shown = qvtest::WaitUntil([&] { return qvtest::ToUtf8(Text(IDC_EDIT_HINT)) == told; }, 200);
    }
    ASSERT_TRUE(shown) << "the hint says " << qvtest::ToUtf8(Text(IDC_EDIT_HINT));
    EXPECT_EQ(dlg->m_bLogging, 1) << "logging goes on";
    // Emptied so that a second notice would be visible; the same text written again could not be
    // told from the first.
    dlg->GetDlgItem(IDC_EDIT_HINT)->SetWindowText(u"");
    for (int i = 0; i < 5; ++i) {
      Send("still\n");
      QTest::qWait(150);  // longer than the sync interval
    }
    EXPECT_EQ(Text(IDC_EDIT_HINT), u"") << "told once";
    StopLogging();
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
