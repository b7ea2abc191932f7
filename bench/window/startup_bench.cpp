// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the program: the time from the start of a process to the first
// paint of the main window, and the resident memory after start-up. The
// benchmark starts itself a number of times as a child that runs the
// program's own start-up (the application object and the main window, as
// main() does); the child notes the first Paint event the main window or a
// control in it receives, measures its resident memory half a second later
// and closes its window. The clock starts in the parent just before the
// child is spawned, so loading the program and its libraries counts.
// Run it on Xvfb with bench/window/run_gui_figures.sh.
//
// Before the runs it times loading the settings file alone: a file as a first
// start saves it, and one with every stored command as long as it may be.
//
//   startup_bench [runs]      (default 10)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/quilvane_app.h"
#include "bench/process_figures.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gui_application.h"
#include "platform/gui/termination_signals.h"
#include "platform/heap_policy.h"
#include "platform/profile.h"
#include "send/content_rules.h"
#include "settings/settings_file.h"

extern char** environ;

namespace {

constexpr char kStartVariable[] = "QV_STARTUP_BENCH_T0_NS";

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Notes the first paint in the main window, then closes it after a while.
class FirstPaintWatch : public QObject {
 public:
  explicit FirstPaintWatch(long long startNs) : m_startNs(startNs) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (m_painted || event->type() != QEvent::Paint) return false;
    platform::CWnd* main = platform::AfxGetMainWnd();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (main == nullptr || widget == nullptr || widget->window() != main->GetWidget()) return false;
    m_painted = true;
    const double ms = static_cast<double>(MonotonicNs() - m_startNs) / 1e6;
    QTimer::singleShot(500, [ms] {
      std::printf("%.3f %.1f\n", ms, qvbench::ResidentMiB());
      std::fflush(stdout);
      QApplication::closeAllWindows();
    });
    return false;
  }

 private:
  long long m_startNs;
  bool m_painted = false;
};

int RunChild(long long startNs, int argc, char** argv) {
  platform::ReturnLargeBlocksAtOnce();
  QApplication qtApp(argc, argv);
  platform::InitDialogApplication(qtApp);
  platform::CloseWindowsOnTerminationSignals();
  FirstPaintWatch watch(startNs);
  qtApp.installEventFilter(&watch);
  CQuilvaneApp app;
  app.InitInstance();
  return 0;
}

struct Run {
  double firstPaintMs;
  double residentMiB;
};

// One child; nothing when it did not report.
std::optional<Run> RunOnce(const char* self, const std::string& outPath) {
  setenv(kStartVariable, std::to_string(MonotonicNs()).c_str(), 1);
  char* const argv[] = {const_cast<char*>(self), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  Run run{};
  std::ifstream out(outPath);
  if (!(out >> run.firstPaintMs >> run.residentMiB)) return std::nullopt;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median milliseconds of `load`, run `times` times.
template <class Load>
double MedianMs(int runs, Load load) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const long long start = MonotonicNs();
    load();
    times.push_back(static_cast<double>(MonotonicNs() - start) / 1e6);
  }
  return Median(times);
}

// Loading the file at `path` as the window does, and for comparison with
// the file read and parsed anew for every key.
void PrintSettingsLoad(const char* what, const std::string& path) {
  const double once = MedianMs(31, [&] { settings::ReadSettingsFile(path); });
  const double perKey = MedianMs(3, [&] {
    settings::ReadSettings(
        [&](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
          return platform::GetProfileString(section, key, def, settings::kReadBufferChars, path);
        });
  });
  std::printf("  %s: %.2f ms (target < 5 ms); parsed anew for every key %.0f ms\n", what, once,
              perKey);
}

void PrintSettingsLoads(const std::string& folder) {
  std::printf("settings file load, median of 31 loads (of 3 when parsed for every key):\n");
  const std::string path = folder + "/load.ini";
  settings::SettingsValues values;
  if (!settings::WriteSettingsFile(path, values)) return;
  PrintSettingsLoad("as a first start saves it", path);
  // A full store: every command as long as a load brings back whole.
  for (std::u16string& command : values.itemText) {
    command.assign(settings::kReadBufferChars - 1, u'命');
  }
  if (!settings::WriteSettingsFile(path, values)) return;
  PrintSettingsLoad("every stored command 259 characters", path);
  for (std::u16string& command : values.itemText) command.assign(send::MAX_SEND_TEXT, u'命');
  values.sendText.assign(send::MAX_SEND_TEXT, u'x');
  values.dgusContent.assign(send::MAX_SEND_TEXT, u'1');
  if (!settings::WriteSettingsFile(path, values)) return;
  PrintSettingsLoad("every stored command 8092 characters", path);
  std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* start = std::getenv(kStartVariable)) {
    return RunChild(std::atoll(start), argc, argv);
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The children run on settings of their own and see no serial device.
  const std::string folder = (std::filesystem::temp_directory_path() / "qv-startup-bench").string();
  std::filesystem::create_directories(folder);
  setenv("QUILVANE_SETTINGS_DIR", folder.c_str(), 1);
  setenv("QUILVANE_PORTS", "COM1=/nonexistent-qv-bench/tty", 1);
  PrintSettingsLoads(folder);
  std::printf("start-up on platform %s, %d runs of each kind, each a new process:\n",
              std::getenv("QT_QPA_PLATFORM"), runs);
  // A first start has no settings file; every later one loads the file the
  // previous one saved.
  bool reported = true;
  for (const bool withFile : {false, true}) {
    std::vector<double> paints;
    std::vector<double> residents;
    for (int i = 0; i < runs; ++i) {
      if (!withFile) std::filesystem::remove(folder + "/Quilvan.ini");
      const std::optional<Run> run = RunOnce(argv[0], folder + "/child.out");
      if (!run) continue;
      paints.push_back(run->firstPaintMs);
      residents.push_back(run->residentMiB);
    }
    reported = reported && static_cast<int>(paints.size()) == runs;
    if (paints.empty()) continue;
    const double medianMiB = Median(residents);
    std::printf(
        "  %s settings file: process start -> first paint of the main window median %.1f ms, "
        "max %.1f ms (target < 150 ms); resident memory 0.5 s later median %.1f MiB "
        "(%.1f MB), max %.1f MiB (target < 45 MB)\n",
        withFile ? "with a" : "without", Median(paints),
        *std::max_element(paints.begin(), paints.end()), medianMiB, medianMiB * 1.048576,
        *std::max_element(residents.begin(), residents.end()));
  }
  std::filesystem::remove_all(folder);
  if (!reported) std::printf("  some children reported nothing\n");
  return reported ? 0 : 1;
}
