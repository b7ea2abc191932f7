// SPDX-License-Identifier: GPL-3.0-or-later
// The About box as a user reaches it: the main window's system menu (the
// context menu of its free area) opens it; it shows the version line and the
// line of the build that made this program; OK, Esc and the close box end it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <memory>
#include <regex>

#include "app/about_dlg.h"
#include "app/build_info.h"
#include "app/quilvane_dlg.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;
using res::about::IDC_ABOUT_BUILD;
using res::about::IDC_ABOUT_FEEDBACK;
using res::about::IDC_ABOUT_NOTICE;
using res::about::IDC_ABOUT_RESERVED;
using res::about::IDC_ABOUT_RIGHTS;
using res::about::IDC_ABOUT_VERSION;

namespace {

// What the box showed while it was open.
struct Seen {
  bool opened = false;
  std::string caption, version, build, rights, reserved, notice, feedback;
  bool versionFits = false, buildFits = false;
};

// A label shows its whole text: its lines at its width fit its height.
bool LabelFits(CDialog& dialog, int id) {
  auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(id)->GetWidget());
  const QFontMetrics fm(label->font());
  return label->heightForWidth(label->width()) - fm.leading() <= label->height();
}

Seen Read(CDialog& dialog) {
  Seen seen;
  seen.opened = dialog.IsWindowVisible();
  seen.caption = qvtest::ToUtf8(dialog.GetWindowText());
  seen.version = qvtest::ToUtf8(dialog.GetDlgItemText(IDC_ABOUT_VERSION));
  seen.build = qvtest::ToUtf8(dialog.GetDlgItemText(IDC_ABOUT_BUILD));
  seen.rights = qvtest::ToUtf8(dialog.GetDlgItemText(IDC_ABOUT_RIGHTS));
  seen.reserved = qvtest::ToUtf8(dialog.GetDlgItemText(IDC_ABOUT_RESERVED));
  seen.notice = qvtest::ToUtf8(dialog.GetDlgItemText(IDC_ABOUT_NOTICE));
  seen.feedback = qvtest::ToUtf8(dialog.GetDlgItemText(IDC_ABOUT_FEEDBACK));
  seen.versionFits = LabelFits(dialog, IDC_ABOUT_VERSION);
  seen.buildFits = LabelFits(dialog, IDC_ABOUT_BUILD);
  return seen;
}

// The compiler's date ("Dec  6 2026") and time ("09:05:01") as a local time.
std::time_t ParseBuildStamp(std::string_view date, std::string_view time) {
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  std::tm tm{};
  tm.tm_mon = static_cast<int>(kMonths.find(date.substr(0, 3)) / 3);
  tm.tm_mday = std::stoi(std::string(date.substr(4, 2)));
  tm.tm_year = std::stoi(std::string(date.substr(7, 4))) - 1900;
  tm.tm_hour = std::stoi(std::string(time.substr(0, 2)));
  tm.tm_min = std::stoi(std::string(time.substr(3, 2)));
  tm.tm_sec = std::stoi(std::string(time.substr(6, 2)));
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
  }
  void TearDown() override {
    SetModalDialogHook(nullptr);
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    qvtest::SetPortMap("");
  }

  // Right-clicks the main window's free area and chooses the About item;
  // `whileOpen` runs while the box is open.
  void ChooseAboutFromSystemMenu(const std::function<void(CDialog&)>& whileOpen) {
    SetModalDialogHook(whileOpen);
    QWidget* surface = dlg->GetWidget();
    const QPoint free(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, free, surface->mapToGlobal(free));
    QApplication::sendEvent(surface, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no system menu on the free area";
    QAction* about = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QString::fromUtf8("关于 Quilvane(&A)...")) about = action;
    }
    ASSERT_NE(about, nullptr);
    about->trigger();
    menu->close();
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
};

TEST_F(AboutBoxTest, SystemMenuOpensTheBoxWithItsVersionAndBuildLines) {
  Seen seen;
  ChooseAboutFromSystemMenu([&](CDialog& about) {
    seen = Read(about);
    about.EndDialog(IDOK);
  });
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(seen.caption, "关于 Quilvane（岚雀串口）");
  EXPECT_EQ(seen.version, "Quilvane 0.6 版");
  // The tool phrase, ", ", the date (month, day right-aligned in two
  // characters, year), "," and the time.
  static const std::regex kBuildLine(
      "Built with (GCC|Clang) [0-9]+\\.[0-9]+\\.[0-9]+ and CMake, "
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12][0-9]|3[01]) [0-9]{4},"
      "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
  EXPECT_TRUE(std::regex_match(seen.build, kBuildLine)) << seen.build;
  EXPECT_EQ(seen.build, qvtest::ToUtf8(app::FormatBuildLine(app::BuildDate(), app::BuildTime())));
  EXPECT_TRUE(seen.versionFits) << seen.version;
  EXPECT_TRUE(seen.buildFits) << seen.build;
  // The lines the box does not rewrite keep the template's texts.
  EXPECT_EQ(seen.rights, "© 2026 Quilvane 开发组");
  EXPECT_EQ(seen.reserved, "保留所有权利。");
  EXPECT_EQ(seen.notice, "本软件永久免费，不带网络功能，不收集任何信息，请放心使用");
  EXPECT_EQ(seen.feedback, "请大家协助完善软件，反馈信息请发到邮箱 qv@qvn.org");
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_TRUE(dlg->IsWindowVisible()) << "the main window stays";
}

// The stamp is compiled anew by every build: it cannot be older than the
// build that linked this program by more than a build takes, nor newer.
TEST(AboutBoxBuildStamp, BuildLineIsThatOfThisBuild) {
  struct stat exe {};
  ASSERT_EQ(stat("/proc/self/exe", &exe), 0);
  const std::time_t stamp = ParseBuildStamp(app::BuildDate(), app::BuildTime());
  ASSERT_NE(stamp, static_cast<std::time_t>(-1));
  EXPECT_LE(stamp, exe.st_mtime + 1) << "stamped after the program was linked";
  EXPECT_LT(exe.st_mtime - stamp, 3 * 3600) << "a stamp left from an earlier build";
}

struct CloseWay {
  const char* name;
  std::function<void(CDialog&)> close;
  int result;
};

void PrintTo(const CloseWay& way, std::ostream* os) {
  *os << way.name;
}

class AboutBoxClosingTest : public ::testing::TestWithParam<CloseWay> {
 protected:
  void SetUp() override { qvtest::App(); }
  void TearDown() override { SetModalDialogHook(nullptr); }
};

TEST_P(AboutBoxClosingTest, EndsTheBox) {
  bool stillOpen = true;
  SetModalDialogHook([&](CDialog& about) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.GetWidget()));
    GetParam().close(about);
    // A default button's click from the keyboard lands a moment later.
    stillOpen = !qvtest::WaitUntil([&] { return !about.IsWindowVisible(); }, 2000);
  });
  CAboutDlg about;
  const INT_PTR result = about.DoModal();
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(about.GetWidget(), nullptr) << "the window is destroyed after the box ends";
}

void ClickOk(CDialog& about) {
  QTest::mouseClick(qobject_cast<QPushButton*>(about.GetDlgItem(IDOK)->GetWidget()),
                    Qt::LeftButton);
}

const CloseWay kCloseWays[] = {
    {"ok_button", &ClickOk, IDOK},
    // OK is the default button.
    {"return_key", [](CDialog& about) { QTest::keyClick(about.GetWidget(), Qt::Key_Return); },
     IDOK},
    {"escape_key", [](CDialog& about) { QTest::keyClick(about.GetWidget(), Qt::Key_Escape); },
     IDCANCEL},
    {"close_box", [](CDialog& about) { about.GetWidget()->close(); }, IDCANCEL},
};

INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxClosingTest, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the test hook the box runs its own modal loop; Esc ends it there.
TEST(AboutBoxModalLoop, EscapeEndsTheRealModalLoop) {
  qvtest::App();
  bool pressed = false;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    pressed = true;
    QTest::keyClick(box, Qt::Key_Escape);
  });
  CAboutDlg about;
  EXPECT_EQ(about.DoModal(), IDCANCEL);
  EXPECT_TRUE(pressed);
}

}  // namespace
