// SPDX-License-Identifier: GPL-3.0-or-later
// The soak: the real main window with a pseudo-terminal as COM1 for a bounded
// time (default 600 s), a device that writes lines at the fastest line rate
// the window offers (138240 bytes/s) while the port is open, and a user who,
// by clicks and keystrokes, opens and closes the port every 5 s and in each
// opening pauses and resumes, clears, toggles the hex display, switches the
// receive log on and off (every other opening) and sends from all three
// pages. Each opening ends with the device stopped and drained, so the
// window's counter must equal what the device wrote, the log must hold
// exactly what arrived while it was on, and the device must have received
// exactly what the pages sent. Prints every opening and a summary; exits 1
// on a mismatch, 3 when the window thread hangs.
//
//   soak [seconds]      (run it on Xvfb with bench/soak/run_soak.sh)
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/quilvane_dlg.h"
#include "bench/process_figures.h"
#include "bench/soak/paced_device.h"
#include "bench/soak/watchdog.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;
using namespace res;
using Clock = std::chrono::steady_clock;

namespace {

// Drives the real main window through a fixed timetable of clicks and compares three independent
// accounts of the traffic: what the device wrote or read, what the window and its pages counted,
// and what the log file holds. main calls SetUp once, RunOpening for each period and TearDown,
// then adds up the Opening records. Everything on the window runs in the main thread, and waits
// spin its event loop so that the program can work meanwhile. A timer in that loop feeds the
// watchdog, which therefore notices when the loop stops turning.
constexpr double kLineRate = 138240.0;  // bytes/s at 1382400 baud
constexpr int kPeriodMs = 5000;
// Must lie after the last entry of kSteps, so that every action happens while data flows.
constexpr int kStreamStopMs = 4600;  // then drain, check and close
constexpr int kDrainLimitMs = 10000;
constexpr auto kHangLimit = std::chrono::seconds(30);
// ExpectedLog writes out the expansion of this header by hand, so the two have to change together.
constexpr char16_t kLogHeader[] = u"[%C]";

// What each page sends, as typed and as it must reach the device (CP936).
const QString kSingleTyped = QString::fromUtf8("single 单项;");
const std::string kSingleBytes = "single \xB5\xA5\xCF\xEE;";
const QString kMultiTyped = QString::fromUtf8("multi 多项");
const std::string kMultiBytes = "multi \xB6\xE0\xCF\xEE\r\n";  // with its CR/LF box checked
const QString kDgusHeadTyped = QStringLiteral("5AA5");
// The explicit length keeps the two zero bytes at the end.
const std::string kDgusSwitchBytes("\x5A\xA5\x04\x80\x03\x00\x00", 7);  // switch to screen 0

// What the log holds for stream bytes [from, to): the stream from the first
// line feed on, with the expanded "[%C]" after every line feed.
std::string ExpectedLog(uint64_t from, uint64_t to) {
  // With lines of 62 bytes, the range 0 to 130 skips to the line feed at 61 and gives that line
  // feed, "[00000001]", bytes 62 to 123, "[00000002]" and bytes 124 to 129. A range without a line
  // feed gives an empty log.
  std::string log;
  int lineNumber = 0;
  uint64_t i = from;
  while (i < to && soak::StreamByte(i) != '\n') ++i;
  for (; i < to; ++i) {
    log += soak::StreamByte(i);
    if (soak::StreamByte(i) != '\n') continue;
    char header[16];
    std::snprintf(header, sizeof header, "[%08d]", ++lineNumber);
    log += header;
  }
  return log;
}

std::string Hex(const std::string& bytes) {
  std::string text;
  char pair[4];
  // Shows the first 48 bytes at most. The unsigned type matters: a signed 0xB5 would be widened
  // and print as FFFFFFB5.
  for (unsigned char b : bytes.substr(0, 48)) {
    std::snprintf(pair, sizeof pair, "%02X ", b);
    text += pair;
  }
  return text;
}

// What one opening produced. The two "identical" flags start true so that an opening without a log
// isn't held against it; one that never opened fails by `opened` instead.
struct Opening {
  bool opened = false;
  bool logged = false;
  uint64_t deviceWrote = 0;
  long long windowCounted = 0;
  size_t logBytes = 0;
  bool logIdentical = true;
  size_t sendsExpected = 0;
  size_t sendsReceived = 0;
  long long pagesCounted = 0;
  bool sendsIdentical = true;
  // The device starts its count anew with each stream, so equality also demands that the window's
  // and the pages' counters restart with each opening and that the clear step leaves them alone.
  bool Ok() const {
    return opened && windowCounted == static_cast<long long>(deviceWrote) && logIdentical &&
           sendsIdentical && sendsReceived == sendsExpected &&
           pagesCounted == static_cast<long long>(sendsExpected);
  }
};

// Owns the window, the pty and the device thread for the whole run. The order of the members
// matters: the device uses the pty's master, so the pty is built before it and goes after it.
class Soak {
 public:
  Soak(const std::string& folder)
      : m_logPath(folder + "/soak.log"), m_device(m_pty.Master(), kLineRate) {}

  bool SetUp();
  void RunOpening(int index);
  void TearDown();

  const std::vector<Opening>& Openings() const { return m_openings; }
  double RssMaxMiB() const { return m_rssMax; }
  size_t MessageBoxes() const { return m_boxes.Texts().size(); }
  const qvtest::MessageBoxRecorder& Boxes() const { return m_boxes; }

 private:
  struct Step {
    // Counted from the start of the opening, not from the step before.
    int atMs;
    const char* what;
    void (Soak::*action)();
    bool loggedOnly;
  };
  static const Step kSteps[];

  QWidget* Item(int id) { return m_dlg->GetDlgItem(id)->GetWidget(); }
  void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
  void Click(int id) { Click(Item(id)); }
  void ClickOnPage(CDialog& page, int id) { Click(page.GetDlgItem(id)->GetWidget()); }
  void ShowTab(int index);
  void Type(QWidget* edit, const QString& text);
  // Runs the window's event loop for `ms`, or until `done` holds.
  void Spin(int ms);
  bool SpinUntil(const std::function<bool()>& done, int limitMs);
  // Keeps the name as well as passing it on, so that the heartbeat can repeat it while the step
  // lasts.
  void Doing(const char* what) {
    m_doing = what;
    m_watchdog.Beat(what);
  }

  void ConfigureLog();
  void TypeMessages();
  void SendSingle() { Send(0, m_dlg->m_pageSingle, tab1::IDC_BTN_SEND, kSingleBytes); }
  void SendMulti() { Send(1, m_dlg->m_pageMulti, tab2::IDC_MULTI_SEND0, kMultiBytes); }
  void SendDgus() { Send(2, m_dlg->m_pageDgus, tab3::IDC_BTN_DGUS_SWITCH, kDgusSwitchBytes); }
  void Send(int tab, CDialog& page, int button, const std::string& bytes);
  void ToggleHex() { Click(IDC_CHECK_HEXDISP); }
  void Pause() { Click(IDC_BTN_PAUSE); }
  void Clear() { Click(IDC_BTN_CLEAR); }
  void ToggleLog() { Click(IDC_CHECK_LOG); }
  void CheckLog(Opening& opening);
  void CheckSends(Opening& opening);

  qvtest::MessageBoxRecorder m_boxes;
  qvtest::PseudoTerminal m_pty;
  std::string m_logPath;
  soak::PacedDevice m_device;
  soak::Watchdog m_watchdog{kHangLimit};
  const char* m_doing = "starting";
  std::unique_ptr<CQuilvaneDlg> m_dlg;
  std::unique_ptr<QTimer> m_heartbeat;
  double m_rssMax = 0;
  // Received-byte counts when logging started and stopped in this opening.
  long long m_rxAtLogOn = -1;
  long long m_rxAtLogOff = -1;
  // Grows in the order of the clicks, which is the order the device must see.
  std::string m_sendsExpected;
  std::vector<Opening> m_openings;
};

// Times must ascend and stay below kStreamStopMs. Pause, hex display and log each appear twice,
// since one click switches and the next switches back; this leaves the window in the same state
// for the next opening.
const Soak::Step Soak::kSteps[] = {
    {300, "single send", &Soak::SendSingle, false},
    {800, "hex display on", &Soak::ToggleHex, false},
    {1300, "pause", &Soak::Pause, false},
    {1800, "resume", &Soak::Pause, false},
    {2000, "log on", &Soak::ToggleLog, true},
    {2400, "multi send", &Soak::SendMulti, false},
    {2900, "clear", &Soak::Clear, false},
    {3300, "hex display off", &Soak::ToggleHex, false},
    {3700, "DGUS send", &Soak::SendDgus, false},
    {4200, "log off", &Soak::ToggleLog, true},
};

bool Soak::SetUp() {
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  // Set before the dialog is created, so that it finds COM1 on the pty from the start.
  qvtest::SetPortMap("COM1=" + m_pty.SlavePath());
  m_dlg = std::make_unique<CQuilvaneDlg>();
  AfxSetMainWnd(m_dlg.get());
  if (!m_dlg->Create()) return false;
  m_heartbeat = std::make_unique<QTimer>();
  QObject::connect(m_heartbeat.get(), &QTimer::timeout, [this] {
    m_watchdog.Beat(m_doing);
    m_rssMax = std::max(m_rssMax, qvbench::ResidentMiB());
  });
  // The timer fires only while the window's event loop runs. A blocked window thread thus stops
  // the beats, and with one due every 100 ms the 30 s limit leaves ample room for slow steps.
  m_heartbeat->start(100);
  if (!QTest::qWaitForWindowExposed(m_dlg->GetWidget())) return false;
  // Where logging starts and stops, in received bytes: the program's own
  // handler of the check box has run when this one runs.
  QObject::connect(
      qobject_cast<QAbstractButton*>(Item(IDC_CHECK_LOG)), &QAbstractButton::clicked,
      [this] { (m_dlg->m_bLogging ? m_rxAtLogOn : m_rxAtLogOff) = m_dlg->m_nRxCount; });
  ConfigureLog();
  TypeMessages();
  return true;
}

void Soak::ShowTab(int index) {
  QTabBar* strip = static_cast<detail::TabControlWidget*>(Item(IDC_TAB_PAGES))->Strip();
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(index).center());
}

void Soak::Type(QWidget* edit, const QString& text) {
  edit->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);  // replaces what is there
  // Key by key, each with its character (QTest::keyClicks knows ASCII only).
  for (const QChar ch : text) {
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

void Soak::Spin(int ms) {
  QEventLoop loop;
  // The timer belongs to the loop object, so it can't outlive this call. Even 0 ms runs the loop,
  // which lets pending events through.
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Soak::SpinUntil(const std::function<bool()>& done, int limitMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
  // The condition is tested before the deadline, so one that already holds succeeds without a
  // wait. RunOpening and CheckSends ignore the result: after a timeout the comparison that follows
  // fails by itself.
  while (!done()) {
    if (Clock::now() >= end) return false;
    Spin(2);
  }
  return true;
}

void Soak::ConfigureLog() {
  Doing("log settings");
  const CString path = QString::fromStdString(m_logPath).toStdU16String();
  // Both hooks must be in place before the click on the log settings button, because the dialogs
  // are opened and answered from within it. The browse button in the settings dialog leads to the
  // file hook.
  SetFileDialogHook([path](const CFileDialog&) { return std::optional<CString>(path); });
  SetModalDialogHook([this](CDialog& settings) {
    ClickOnPage(settings, log_dlg::IDC_BTN_LOGBROWSE);
    Type(settings.GetDlgItem(log_dlg::IDC_EDIT_LOGHEAD)->GetWidget(),
         QString::fromStdU16String(kLogHeader));
    ClickOnPage(settings, log_dlg::IDOK);
  });
  Click(IDC_BTN_LOGSET);
  // Removed again, so that a dialog that comes up later isn't answered with the log settings.
  SetModalDialogHook(nullptr);
  SetFileDialogHook(nullptr);
}

// Typed once, before the first opening; each later send uses the same text, which is why the
// expected bytes are constants.
void Soak::TypeMessages() {
  Doing("typing the messages");
  ShowTab(0);
  Type(m_dlg->m_pageSingle.GetDlgItem(tab1::IDC_EDIT_SENDTEXT)->GetWidget(), kSingleTyped);
  ShowTab(1);
  Type(m_dlg->m_pageMulti.GetDlgItem(tab2::IDC_MULTI_CMD0)->GetWidget(), kMultiTyped);
  // A click toggles the box, so this counts on it being unchecked at first. kMultiBytes ends in CR
  // LF for this reason.
  ClickOnPage(m_dlg->m_pageMulti, tab2::IDC_MULTI_CRLF0);
  ShowTab(2);
  Type(m_dlg->m_pageDgus.GetDlgItem(tab3::IDC_EDIT_DGUS_HEAD)->GetWidget(), kDgusHeadTyped);
}

void Soak::Send(int tab, CDialog& page, int button, const std::string& bytes) {
  // The tab has to be in front before its button can be clicked as a user would.
  ShowTab(tab);
  ClickOnPage(page, button);
  m_sendsExpected += bytes;
}

void Soak::RunOpening(int index) {
  const auto start = Clock::now();
  // Due times are fixed from the start of the opening, so a slow step doesn't push back all the
  // later ones.
  const auto at = [start](int ms) { return start + std::chrono::milliseconds(ms); };
  Opening opening;
  // Indexes 1, 3, 5 and so on, which PrintOpening shows as openings 2, 4, 6.
  opening.logged = index % 2 == 1;
  // -1 means "not clicked". It keeps the counts of an earlier opening from being taken for this
  // one's.
  m_rxAtLogOn = m_rxAtLogOff = -1;
  m_sendsExpected.clear();

  Doing("open");
  Click(IDC_BTN_OPEN);
  opening.opened = m_dlg->m_bPortOpen == 1;
  if (opening.opened) {
    // Started only once the port is open, so that stream byte 0 is the first one the window
    // counts.
    m_device.StartStream();
    for (const Step& step : kSteps) {
      if (step.loggedOnly && !opening.logged) continue;
      Doing("waiting");
      // If the step before ended at 820 ms, one due at 1300 waits 480 ms; if that step overran,
      // the wait is cut to 0 instead of going negative.
      Spin(static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(at(step.atMs) - Clock::now())
                 .count())));
      Doing(step.what);
      (this->*step.action)();
    }
    Doing("waiting");
    SpinUntil([&] { return Clock::now() >= at(kStreamStopMs); }, kPeriodMs);
    Doing("draining");
    // The writing must stop before the drain: only then is there a fixed number for the window's
    // count to reach.
    opening.deviceWrote = m_device.StopStream();
    SpinUntil([&] { return m_dlg->m_nRxCount >= static_cast<long long>(opening.deviceWrote); },
              kDrainLimitMs);
    // Read after the drain, whether it was reached or timed out, so missing bytes show up as a
    // difference in the record.
    opening.windowCounted = m_dlg->m_nRxCount;
    // The checks come before the closing click, as the last sent bytes may still be on their way
    // to the device.
    CheckSends(opening);
    if (opening.logged) CheckLog(opening);
    Doing("close");
    Click(IDC_BTN_OPEN);
  }
  m_openings.push_back(opening);
  Doing("closed");
  // Fills up the period with the port closed. After a drain that ran past 5000 ms there is no
  // rest, and the next opening just starts later.
  Spin(static_cast<int>(std::max<long long>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(at(kPeriodMs) - Clock::now())
             .count())));
}

void Soak::CheckSends(Opening& opening) {
  opening.sendsExpected = m_sendsExpected.size();
  // The three sends make 12 + 12 + 7 = 31 bytes. Waiting for the count alone is enough, as the
  // content is compared next.
  SpinUntil([&] { return m_device.ReceivedCount() >= m_sendsExpected.size(); }, kDrainLimitMs);
  // Takes everything out of the device's buffer, so bytes of this opening can't be charged to the
  // next.
  const std::string received = m_device.TakeReceived();
  opening.sendsReceived = received.size();
  opening.sendsIdentical = received == m_sendsExpected;
  opening.pagesCounted = static_cast<long long>(m_dlg->m_pageSingle.m_nSentTotal) +
                         m_dlg->m_pageMulti.m_nSentTotal + m_dlg->m_pageDgus.m_nSentTotal;
  if (!opening.sendsIdentical) {
    std::printf("    sends expected: %s\n    device received: %s\n", Hex(m_sendsExpected).c_str(),
                Hex(received).c_str());
  }
}

void Soak::CheckLog(Opening& opening) {
  const std::string log = qvtest::ReadWholeFile(m_logPath);
  opening.logBytes = log.size();
  // Stream and window count both start at 0 in an opening, so the counts noted at the two clicks
  // serve as stream positions. The tests for them come first, which keeps a -1 from being cast to
  // a huge position. The whole file is compared, so it must hold this opening's text and nothing
  // from an earlier one.
  opening.logIdentical =
      m_rxAtLogOn >= 0 && m_rxAtLogOff >= m_rxAtLogOn &&
      log == ExpectedLog(static_cast<uint64_t>(m_rxAtLogOn), static_cast<uint64_t>(m_rxAtLogOff));
}

void Soak::TearDown() {
  Doing("closing the window");
  // From here no beat comes, so the closing of the window has to be done within kHangLimit of the
  // Doing above.
  m_heartbeat.reset();
  m_dlg->DestroyWindow();
  // The pointer to the main window is cleared before the object it refers to is freed.
  AfxSetMainWnd(nullptr);
  m_dlg.reset();
  qvtest::SetPortMap("");
}

void PrintOpening(int index, const Opening& o) {
  std::printf(
      "opening %3d: device wrote %7llu, window counted %7lld%s | sends %3zu/%3zu bytes, "
      "pages %3lld%s",
      index + 1, static_cast<unsigned long long>(o.deviceWrote), o.windowCounted,
      o.windowCounted == static_cast<long long>(o.deviceWrote) ? "" : " MISMATCH", o.sendsReceived,
      o.sendsExpected, o.pagesCounted, o.sendsIdentical ? "" : " DIFFER");
  if (o.logged) std::printf(" | log %7zu bytes %s", o.logBytes, o.logIdentical ? "ok" : "DIFFERS");
  if (!o.opened) std::printf(" | PORT DID NOT OPEN");
  std::printf("\n");
  // Flushed after each opening, so that the lines are there even if the run is cut short or its
  // output goes to a pipe.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 600.0;
  // 600 s give 120 openings; anything under 10 s still gives one.
  const int openings = std::max(1, static_cast<int>(seconds * 1000 / kPeriodMs));
  // Qt reads this variable when the application object is made, so it is set before App(). A
  // platform chosen by the caller is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string folder = (std::filesystem::temp_directory_path() / "qv-soak-XXXXXX").string();
  // Replaces the six X characters in place, so folder holds the real path afterwards.
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  qvtest::App();
  std::printf(
      "soak: %d openings of %d ms, device at %.0f bytes/s in lines of %zu bytes, "
      "platform %s\n",
      openings, kPeriodMs, kLineRate, soak::StreamLine().size(),
      qPrintable(QGuiApplication::platformName()));
  const auto start = Clock::now();
  Soak soak(folder);
  if (!soak.SetUp()) {
    std::fprintf(stderr, "the main window did not come up\n");
    return 1;
  }
  // Taken once the window is up, so that later growth isn't mixed with the cost of starting.
  const double rssStart = qvbench::ResidentMiB();
  std::printf("resident memory at start: %.1f MiB\n", rssStart);
  for (int i = 0; i < openings; ++i) {
    soak.RunOpening(i);
    PrintOpening(i, soak.Openings().back());
    // Twelve openings of 5 s make this about once a minute.
    if ((i + 1) % 12 == 0) std::printf("  resident memory now: %.1f MiB\n", qvbench::ResidentMiB());
  }
  const double rssEnd = qvbench::ResidentMiB();
  soak.TearDown();
  std::filesystem::remove_all(folder);

  uint64_t wrote = 0;
  long long counted = 0;
  size_t sendsExpected = 0;
  size_t sendsReceived = 0;
  int mismatches = 0;
  int logged = 0;
  int logsIdentical = 0;
  for (const Opening& o : soak.Openings()) {
    wrote += o.deviceWrote;
    counted += o.windowCounted;
    sendsExpected += o.sendsExpected;
    sendsReceived += o.sendsReceived;
    // An opening counts once here, however many of its checks failed.
    mismatches += o.Ok() ? 0 : 1;
    logged += o.logged ? 1 : 0;
    logsIdentical += o.logged && o.logIdentical ? 1 : 0;
  }
  for (const CString& text : soak.Boxes().Texts()) {
    std::printf("message box: %s\n", qvtest::ToUtf8(text).c_str());
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  // A message box fails the run even if all bytes match, since nothing in the timetable should
  // bring one up.
  const bool pass = mismatches == 0 && soak.MessageBoxes() == 0;
  std::printf("\nsummary after %.0f s:\n", elapsed);
  std::printf("  openings: %d, %d with every byte accounted for\n", openings,
              openings - mismatches);
  // The rate uses the planned streaming time of 4.6 s for each opening, 552 s for 120 of them, not
  // measured time. It comes out low if a port didn't open.
  std::printf(
      "  received: device wrote %llu bytes, window counted %lld (%.0f bytes/s while "
      "open)\n",
      static_cast<unsigned long long>(wrote), counted,
      static_cast<double>(wrote) / (openings * kStreamStopMs / 1000.0));
  std::printf("  receive log: %d of %d logged openings identical to what arrived\n", logsIdentical,
              logged);
  std::printf("  sends: device received %zu bytes of %zu sent\n", sendsReceived, sendsExpected);
  std::printf("  message boxes: %zu\n", soak.MessageBoxes());
  // The heartbeat samples memory every 100 ms at best, so the end value is included in case it is
  // higher than any sample.
  std::printf("  resident memory: start %.1f MiB, end %.1f MiB, max %.1f MiB\n", rssStart, rssEnd,
              std::max(soak.RssMaxMiB(), rssEnd));
  std::printf("  no crash, no hang (watchdog %lld s)\n",
              static_cast<long long>(kHangLimit.count()));
  std::printf("result: %s\n", pass ? "PASS" : "FAIL");
  return pass ? 0 : 1;
}
