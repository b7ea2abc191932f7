// SPDX-License-Identifier: GPL-3.0-or-later
// The device folder watch on a temporary folder standing in for /dev: nodes
// and links made, removed, renamed into place or handed to another mode
// each bring a notice to the window thread; a burst brings one; nothing is
// posted again before the window acknowledges, and nothing when all is still.
// A watched folder removed and made again (/dev/serial/by-id with the last
// adapter unplugged and the next plugged in) is watched again.
#include "platform/serial/ports/device_folder_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/testkit/wait_until.h"
#include "tests/testkit/window_thread.h"

namespace {

namespace fs = std::filesystem;
using qvtest::WaitUntil;

constexpr unsigned kNotice = 0x0500;
constexpr std::chrono::milliseconds kQuiet{300};  // longer than a notice takes

class DeviceFolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv_devwatch_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    m_window.SetHandler([this](unsigned msg, platform::WPARAM, platform::LPARAM) {
      if (msg == kNotice) {
        EXPECT_TRUE(m_window.OnWindowThread());
        if (m_acknowledge) m_watch.Acknowledge();
        ++m_notices;
      }
      return platform::LRESULT{0};
    });
    ASSERT_TRUE(m_watch.Start(&m_window, kNotice));
    ASSERT_TRUE(m_window.RunSync([this] { ASSERT_TRUE(m_watch.Watch(m_folder.string())); }));
  }
  void TearDown() override {
    m_watch.Stop();
    m_window.Stop();
    fs::remove_all(m_folder);
  }

  bool NoticeComes(int count) {
    return WaitUntil([&] { return m_notices.load() >= count; });
  }
  bool StaysQuiet(int count) {
    return !WaitUntil([&] { return m_notices.load() > count; }, kQuiet);
  }
  void Touch(const std::string& name) { std::ofstream(m_folder / name) << ""; }

  fs::path m_folder;
  std::atomic<int> m_notices{0};
  std::atomic<bool> m_acknowledge{true};
  platform::DeviceFolderWatch m_watch;
  qvtest::WindowThread m_window;
};

TEST_F(DeviceFolderWatchTest, EachKindOfChangeBringsANotice) {
  Touch("ttyUSB0");
  Touch("target");
  ASSERT_TRUE(NoticeComes(1));
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a node made", [&] { Touch("ttyACM0"); }},
      {"a node removed", [&] { fs::remove(m_folder / "ttyACM0"); }},
      {"a link made", [&] { fs::create_symlink(m_folder / "target", m_folder / "link"); }},
      {"a link renamed into place",
       [&] {
         fs::create_symlink(m_folder / "target", m_folder / "link.tmp");
         fs::rename(m_folder / "link.tmp", m_folder / "serial0");
       }},
      {"a node handed to its group", [&] { chmod((m_folder / "ttyUSB0").c_str(), 0660); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(StaysQuiet(m_notices)) << "all was still before the change";
    const int before = m_notices;
    c.change();
    EXPECT_TRUE(NoticeComes(before + 1));
    EXPECT_TRUE(StaysQuiet(before + 1)) << "one notice per change";
  }
}

TEST_F(DeviceFolderWatchTest, ABurstBringsOneNoticeAndNoneWaitsTwice) {
  for (int i = 0; i < 20; ++i) Touch("ttyUSB" + std::to_string(i));
  ASSERT_TRUE(NoticeComes(1));
  EXPECT_TRUE(StaysQuiet(1));

  // Until the window acknowledges, later changes post nothing more ...
  m_acknowledge = false;
  Touch("ttyACM0");
  ASSERT_TRUE(NoticeComes(2));
  Touch("ttyACM1");
  EXPECT_TRUE(StaysQuiet(2));
  // ... and after it, the next change does.
  ASSERT_TRUE(m_window.RunSync([this] { m_watch.Acknowledge(); }));
  Touch("ttyACM2");
  EXPECT_TRUE(NoticeComes(3));
}

TEST_F(DeviceFolderWatchTest, FoldersThatCannotBeWatchedAreRefused) {
  bool missing = true, file = true, again = false;
  Touch("plain");
  ASSERT_TRUE(m_window.RunSync([&] {
    missing = m_watch.Watch((m_folder / "absent").string());
    file = m_watch.Watch((m_folder / "plain").string());
    again = m_watch.Watch(m_folder.string());
  }));
  EXPECT_FALSE(missing);
  EXPECT_FALSE(file);
  EXPECT_TRUE(again);
  m_watch.Stop();
  Touch("after-stop");
  EXPECT_TRUE(StaysQuiet(m_notices));
}

TEST_F(DeviceFolderWatchTest, AFolderRemovedAndMadeAgainIsWatchedAgain) {
  const struct {
    const char* what;
    const char* watched;  // under the temporary folder
    const char* removed;
    bool watchAgain;  // the window asks again once it is back, as a new listing does
  } cases[] = {
      {"the folder alone", "by-id", "by-id", false},
      {"the folder with its parent", "serial/by-id", "serial", false},
      {"asked for again when back", "by-path", "by-path", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = m_folder / c.watched;
    int before = m_notices;
    fs::create_directories(folder);
    ASSERT_TRUE(NoticeComes(before + 1)) << "the folder made";
    bool watched = false;
    ASSERT_TRUE(m_window.RunSync([&] { watched = m_watch.Watch(folder.string()); }));
    ASSERT_TRUE(watched);
    ASSERT_TRUE(StaysQuiet(m_notices));

    before = m_notices;
    fs::remove_all(m_folder / c.removed);
    ASSERT_TRUE(NoticeComes(before + 1)) << "the removal";
    ASSERT_TRUE(StaysQuiet(m_notices));
    before = m_notices;
    fs::create_directories(folder);
    ASSERT_TRUE(NoticeComes(before + 1)) << "the folder made again";
    if (c.watchAgain) {
      ASSERT_TRUE(m_window.RunSync([&] { watched = m_watch.Watch(folder.string()); }));
      EXPECT_TRUE(watched);
    }
    ASSERT_TRUE(StaysQuiet(m_notices));

    before = m_notices;
    std::ofstream(folder / "usb-adapter") << "";
    EXPECT_TRUE(NoticeComes(before + 1)) << "a device in the folder that came back";
  }
}

}  // namespace
