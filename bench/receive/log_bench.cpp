// The receive path with the receive log on, headless: a pseudo-terminal as
// the device, the serial engine, the main window's receive display (text)
// and its log, written to a real file. Checks that the log holds exactly
// what the device sent from its first line feed on, with a header after
// every line feed, and prints the bytes per second the path sustains: with
// no log, with the log's sync policy (a sync at a line feed when the last is
// 100 ms old), and with a sync at every line feed.
#include <poll.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/quilvane_dlg.h"
#include "platform/com_ports.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"

namespace {

using SyncPolicy = receive::ReceiveLogWriter::SyncPolicy;

constexpr double kFastestLineBytesPerSecond = 138240.0;
constexpr char16_t kHeaderTemplate[] = u"[%C]";  // ExpectedLog writes the same

// A part line first (not logged), then lines of 60 bytes: ASCII, two GBK
// characters, bytes 0x00, 0x80 and 0xFF, CR LF.
std::string MakeStream(size_t bytes) {
  const std::string line = std::string("temp=23.5 humi=41 \xC4\xE3\xBA\xC3 ") +
                           std::string("\x00\x80\xFF", 3) + " 0123456789 abcdefghijklmnopqrst\r\n";
  std::string stream = "tail of a line before logging";
  while (stream.size() < bytes) stream += line;
  stream.resize(bytes);
  return stream;
}

// What the log must hold: the stream from its first line feed, with the
// header after every line feed.
std::string ExpectedLog(const std::string& stream) {
  std::string log;
  int lineSeq = 0;
  for (size_t i = stream.find('\n'); i < stream.size(); ++i) {
    log += stream[i];
    if (stream[i] != '\n') continue;
    char header[16];
    lineSeq = (lineSeq + 1) % 100000000;
    std::snprintf(header, sizeof header, "[%08d]", lineSeq);
    log += header;
  }
  return log;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, std::min<size_t>(4096, bytes.size() - done));
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct Run {
  double bytesPerSecond;
  long long syncs;
  bool identical;
};

void Click(CQuilvaneDlg& dlg, int id) {
  qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id)->GetWidget())->click();
}

// Sends the stream through the device with the log on `path` (or off) and
// runs the window until it has counted every byte.
Run MeasureOnce(const std::string& stream, const std::optional<std::string>& path,
                SyncPolicy policy, const std::string& dir) {
  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  CQuilvaneDlg dlg;
  platform::AfxSetMainWnd(&dlg);
  dlg.Create();
  dlg.m_strIniPath = dir + "/bench.ini";
  Click(dlg, res::IDC_BTN_OPEN);
  if (dlg.m_bPortOpen != 1) {
    std::fprintf(stderr, "the port did not open\n");
    std::exit(1);
  }
  if (path) {
    platform::SetFileDialogHook([&](const platform::CFileDialog&) {
      return std::optional<platform::CString>(QString::fromStdString(*path).toStdU16String());
    });
    platform::SetModalDialogHook([](platform::CDialog& settings) {
      qobject_cast<QAbstractButton*>(
          settings.GetDlgItem(res::log_dlg::IDC_BTN_LOGBROWSE)->GetWidget())
          ->click();
      settings.SetDlgItemText(res::log_dlg::IDC_EDIT_LOGHEAD, kHeaderTemplate);
      qobject_cast<QAbstractButton*>(settings.GetDlgItem(res::log_dlg::IDOK)->GetWidget())->click();
    });
    Click(dlg, res::IDC_BTN_LOGSET);
    platform::SetModalDialogHook(nullptr);
    platform::SetFileDialogHook(nullptr);
    dlg.m_logWriter.SetSyncPolicy(policy);
    Click(dlg, res::IDC_CHECK_LOG);
    if (dlg.m_bLogging != 1) {
      std::fprintf(stderr, "logging did not start on %s\n", path->c_str());
      std::exit(1);
    }
  }

  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (static_cast<size_t>(dlg.m_nRxCount) >= stream.size()) loop.quit();
  });
  check.start(5);
  const auto start = std::chrono::steady_clock::now();
  std::thread writer([&] { WriteAll(device.Master(), stream); });
  loop.exec();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writer.join();

  Run run{static_cast<double>(stream.size()) / seconds, dlg.m_logWriter.SyncCount(), true};
  if (path) {
    Click(dlg, res::IDC_CHECK_LOG);  // stops logging: the last sync
    run.syncs = dlg.m_logWriter.SyncCount();
    run.identical = ReadFile(*path) == ExpectedLog(stream);
  }
  Click(dlg, res::IDC_BTN_OPEN);
  dlg.DestroyWindow();
  platform::AfxSetMainWnd(nullptr);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const size_t bytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 16u << 20;
  std::string dir = std::string(argc > 2 ? argv[2] : "/tmp") + "/qv-log-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  qvtest::App();
  qvtest::MessageBoxRecorder boxes;  // the port list may have nothing to show
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  const std::string stream = MakeStream(bytes);
  std::printf("receive path with the log, pty -> engine -> text display + log file in %s\n",
              dir.c_str());
  std::printf("%zu bytes per run in lines of 60 bytes\n", bytes);

  struct Variant {
    const char* name;
    bool log;
    SyncPolicy policy;
  } const variants[] = {
      {"no log", false, SyncPolicy::kAfterInterval},
      {"log, sync at a line feed after 100 ms", true, SyncPolicy::kAfterInterval},
      {"log, sync at every line feed", true, SyncPolicy::kEveryLineFeed},
  };
  bool allIdentical = true;
  for (const Variant& v : variants) {
    const std::optional<std::string> path =
        v.log ? std::optional<std::string>(dir + "/receive.log") : std::nullopt;
    const Run run = MeasureOnce(stream, path, v.policy, dir);
    std::printf("  %-40s %12.0f bytes/s (%6.1f x 138240 bytes/s)", v.name, run.bytesPerSecond,
                run.bytesPerSecond / kFastestLineBytesPerSecond);
    if (v.log) {
      std::printf(", %lld syncs, log %s", run.syncs,
                  run.identical ? "identical to what was sent" : "DIFFERS from what was sent");
    }
    std::printf("\n");
    allIdentical = allIdentical && run.identical;
  }
  std::filesystem::remove_all(dir);
  if (!boxes.Texts().empty()) {
    std::fprintf(stderr, "message box: %s\n", qvtest::ToUtf8(boxes.Texts().front()).c_str());
  }
  return allIdentical ? 0 : 1;
}
