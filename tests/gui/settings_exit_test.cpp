// SPDX-License-Identifier: GPL-3.0-or-later
// The settings save when the main window closes: a file that cannot be
// written is told only when there was something to save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/quilvane_dlg.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

TEST(SettingsExitTest, ReadOnlyFileIsToldOnlyWhenSomethingChanged) {
  qvtest::App();
  CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
  char pattern[] = "/tmp/qv-settings-exit-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  setenv("QUILVANE_SETTINGS_DIR", folder.c_str(), 1);
  const auto runWindow = [](bool change) {
    auto dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    EXPECT_TRUE(dlg->Create());
    if (change) dlg->m_comboBaud.SetCurSel(dlg->m_comboBaud.GetCurSel() + 1);
    const std::string ini = dlg->m_strIniPath;
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    return ini;
  };
  const std::string ini = runWindow(false);  // writes the file
  ASSERT_TRUE(std::filesystem::exists(ini));
  ASSERT_EQ(chmod(ini.c_str(), 0444), 0);  // no write permission bit: refused to root too
  struct Case {
    const char* name;
    bool change;
    size_t boxes;
  } const cases[] = {
      {"nothing changed", false, 0},
      {"the baud rate changed", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::MessageBoxRecorder boxes;
    runWindow(c.change);
    ASSERT_EQ(boxes.Texts().size(), c.boxes);
    if (c.boxes == 1) {
      EXPECT_EQ(qvtest::ToUtf8(boxes.Texts()[0]), "无法保存设置文件：" + ini);
    }
  }
  unsetenv("QUILVANE_SETTINGS_DIR");
  std::filesystem::remove_all(folder);
}

}  // namespace
