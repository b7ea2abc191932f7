// SPDX-License-Identifier: GPL-3.0-or-later
// The line strip at the bottom of the main window, driven with real clicks
// and keys: the window grows by the strip alone, the toggles, the reset
// pulse and the break reach the driver as the exact requests, the lamps
// follow the far end's lines, what is set before opening applies at the
// opening, and the settings file gets a section only once something
// changed. A pty has no modem lines: a fake driver stands in, and the
// requests are recorded on their way to it. Over RFC 2217 the same clicks
// become SET-CONTROL requests; a raw TCP port has no controls.
#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/testkit/fake_rfc2217_server.h"
#include "tests/testkit/ioctl_recorder.h"

using namespace platform;
using namespace res;
namespace fs = std::filesystem;

namespace {

const QString kShowStrip = u"显示线路控制条"_qs;

class LineStripTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "qv_line_strip_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    setenv("QUILVANE_SETTINGS_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    setenv("QUILVANE_SETTINGS_DIR", qvtest::SettingsFolder().c_str(), 1);
    fs::remove_all(folder);
  }
  void Start(const std::string& path) {
    CreateWindow(path);
    dlg->ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
  }
  void ClickOpen() {
    QTest::mouseClick(dlg->GetDlgItem(IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
  }
  QWidget* Strip() { return dlg->m_lineStrip->Widget(); }
  template <class W>
  W* Part(const QString& textOrName) {
    for (W* widget : Strip()->findChildren<W*>()) {
      if (widget->accessibleName() == textOrName) return widget;
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->text() == textOrName) return widget;
      }
    }
    return nullptr;
  }
  void Click(const QString& text) {
    auto* button = Part<QAbstractButton>(text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void Keys(int key) {
    QTest::keyClick(dlg->GetWidget(), key, Qt::ControlModifier | Qt::ShiftModifier);
  }
  // The receive area's context menu, and a click on one of its items.
  void ChooseInReceiveMenu(const QString& text) {
    auto* area = qobject_cast<QPlainTextEdit*>(dlg->GetDlgItem(IDC_EDIT_RECV)->GetWidget());
    QWidget* viewport = area->viewport();
    const QPoint at = viewport->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() == text) {
        menu->close();
        action->trigger();
        return;
      }
    }
    menu->close();
    FAIL() << "no item " << text.toStdString();
  }
  std::string Hint() { return qvtest::ToUtf8(dlg->GetDlgItem(IDC_EDIT_HINT)->GetWindowText()); }
  std::string SettingsFile() {
    std::ifstream in(folder / "Quilvan.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static std::vector<int> ModemSets() {
    std::vector<int> sets;
    for (const qvtest::RecordedIoctl& call : qvtest::TakeIoctls()) {
      if (call.request == TIOCMSET) sets.push_back(qvtest::ModemLinesOf(call));
    }
    return sets;
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  fs::path folder;
};

TEST_F(LineStripTest, TheWindowGrowsByTheStripAndItsControlsKeepTheirPlaces) {
  Start(device.SlavePath());
  const int ids[] = {IDC_EDIT_RECV, IDC_BTN_OPEN, IDC_EDIT_HINT, IDC_TAB_PAGES, IDC_COMBO_BAUD};
  auto rects = [&] {
    std::vector<QRect> all;
    for (int id : ids) all.push_back(dlg->GetDlgItem(id)->GetWidget()->geometry());
    return all;
  };
  ASSERT_TRUE(Strip()->isVisible());
  const QSize shown = dlg->GetWidget()->size();
  const std::vector<QRect> withStrip = rects();
  const int stripHeight = Strip()->height();
  EXPECT_GT(stripHeight, 0);
  EXPECT_EQ(Strip()->geometry().bottom(), shown.height() - 1);
  // The strip lies below every control of the window's own.
  for (const QRect& r : withStrip) EXPECT_LE(r.bottom(), Strip()->geometry().top());

  ChooseInReceiveMenu(kShowStrip);
  EXPECT_FALSE(Strip()->isVisible());
  EXPECT_EQ(dlg->GetWidget()->size(), QSize(shown.width(), shown.height() - stripHeight));
  EXPECT_EQ(rects(), withStrip);
  ChooseInReceiveMenu(kShowStrip);
  EXPECT_TRUE(Strip()->isVisible());
  EXPECT_EQ(dlg->GetWidget()->size(), shown);
  EXPECT_EQ(rects(), withStrip);

  // Hidden, it stays hidden at the next start, and the file says so.
  ChooseInReceiveMenu(kShowStrip);
  DestroyWindow();
  EXPECT_NE(SettingsFile().find("[LINE_CONTROL]"), std::string::npos);
  Start(device.SlavePath());
  EXPECT_FALSE(Strip()->isVisible());
}

TEST_F(LineStripTest, NothingChangedKeepsTheFileFreeOfTheSection) {
  Start(device.SlavePath());
  ClickOpen();
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  DestroyWindow();
  const std::string file = SettingsFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.find("LINE_CONTROL"), std::string::npos);
}

TEST_F(LineStripTest, TogglesPulseAndBreakDriveTheLinesWithOneRequestEach) {
  qvtest::FakeModemDriver driver(device.SlavePath());
  Start(device.SlavePath());
  qvtest::TakeIoctls();
  ClickOpen();
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(ModemSets(), std::vector<int>{0});  // held low, as at first

  Click(u"DTR"_qs);
  EXPECT_EQ(ModemSets(), std::vector<int>{TIOCM_DTR});
  Keys(Qt::Key_R);  // Ctrl+Shift+R: RTS
  EXPECT_EQ(ModemSets(), std::vector<int>{TIOCM_DTR | TIOCM_RTS});
  Keys(Qt::Key_D);
  Keys(Qt::Key_R);
  EXPECT_EQ(ModemSets(), (std::vector<int>{TIOCM_RTS, 0}));

  // The first pulse: RTS asserted for 100 ms, then the lines as they stood.
  Click(u"复位脉冲"_qs);
  EXPECT_EQ(ModemSets(), std::vector<int>{TIOCM_RTS});
  EXPECT_EQ(driver.OutputLines(), TIOCM_RTS);
  EXPECT_FALSE(Part<QAbstractButton>(u"复位脉冲"_qs)->isEnabled());  // no second pulse meanwhile
  EXPECT_TRUE(qvtest::WaitUntil([&] { return driver.OutputLines() == 0; }));
  EXPECT_EQ(ModemSets(), std::vector<int>{0});
  EXPECT_TRUE(Part<QAbstractButton>(u"复位脉冲"_qs)->isEnabled());

  Keys(Qt::Key_B);  // Ctrl+Shift+B: the break, 250 ms
  std::vector<unsigned long> breaks;
  EXPECT_TRUE(qvtest::WaitUntil([&] {
    for (const qvtest::RecordedIoctl& call : qvtest::TakeIoctls()) {
      if (call.request == TIOCSBRK || call.request == TIOCCBRK) breaks.push_back(call.request);
    }
    return breaks.size() >= 2;
  }));
  EXPECT_EQ(breaks, (std::vector<unsigned long>{TIOCSBRK, TIOCCBRK}));
}

TEST_F(LineStripTest, TheLampsFollowTheFarEndsLines) {
  qvtest::FakeModemDriver driver(device.SlavePath());
  Start(device.SlavePath());
  ClickOpen();
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  auto lamps = [&] {
    QString states;
    for (const char16_t* name : {u"CTS", u"DSR", u"DCD", u"RI"}) {
      states += Part<QWidget>(QString::fromUtf16(name))->accessibleDescription();
    }
    return states;
  };
  EXPECT_TRUE(qvtest::WaitUntil([&] { return lamps() == u"灭灭灭灭"_qs; }));
  driver.SetInputLines(TIOCM_CTS | TIOCM_CD);
  EXPECT_TRUE(qvtest::WaitUntil([&] { return lamps() == u"亮灭亮灭"_qs; }));
  driver.SetInputLines(TIOCM_DSR | TIOCM_RNG);
  EXPECT_TRUE(qvtest::WaitUntil([&] { return lamps() == u"灭亮灭亮"_qs; }));
  ClickOpen();  // closes
  EXPECT_EQ(lamps(), u"未知未知未知未知"_qs);
}

TEST_F(LineStripTest, WhatIsSetBeforeOpeningAppliesAtTheOpeningAndIsKept) {
  qvtest::FakeModemDriver driver(device.SlavePath());
  Start(device.SlavePath());
  Click(u"DTR"_qs);
  auto* flow = Part<QComboBox>(u"流控"_qs);
  ASSERT_NE(flow, nullptr);
  flow->setFocus();
  QTest::keyClick(flow, Qt::Key_Down);  // RTS/CTS
  auto* baud = Part<QLineEdit>(u"自定义波特率"_qs);
  ASSERT_NE(baud, nullptr);
  QTest::mouseClick(baud, Qt::LeftButton);
  QTest::keyClicks(baud, u"74880"_qs);
  EXPECT_FALSE(dlg->GetDlgItem(IDC_COMBO_BAUD)->GetWidget()->isEnabled());  // stood in for
  qvtest::TakeIoctls();
  ClickOpen();
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  termios2 line{};
  std::vector<int> sets;
  for (const qvtest::RecordedIoctl& call : qvtest::TakeIoctls()) {
    if (call.request == TCSETS2) std::memcpy(&line, call.argument.data(), sizeof line);
    if (call.request == TIOCMSET) sets.push_back(qvtest::ModemLinesOf(call));
  }
  EXPECT_EQ(line.c_cflag & CBAUD, static_cast<unsigned>(BOTHER));
  EXPECT_EQ(line.c_ospeed, 74880u);
  EXPECT_NE(line.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(line.c_cflag & HUPCL, 0u);  // the lines drop at close, as Linux does
  EXPECT_EQ(sets, std::vector<int>{TIOCM_DTR});
  EXPECT_EQ(Part<QLabel>(u"当前线路"_qs)->text(),
            QString::fromStdString(device.SlavePath() + " 74880 8N1 RTS/CTS"));
  EXPECT_FALSE(Part<QAbstractButton>(u"RTS"_qs)->isEnabled());  // RTS/CTS drives RTS
  EXPECT_FALSE(baud->isEnabled());

  DestroyWindow();
  const std::string file = SettingsFile();
  EXPECT_NE(file.find("CUSTOM_BAUD=74880"), std::string::npos) << file;
  EXPECT_NE(file.find("FLOW_CONTROL=1"), std::string::npos);
  EXPECT_NE(file.find("DTR=1"), std::string::npos);
  Start(device.SlavePath());
  EXPECT_EQ(Part<QLineEdit>(u"自定义波特率"_qs)->text(), u"74880"_qs);
  EXPECT_TRUE(Part<QAbstractButton>(u"DTR"_qs)->isChecked());
}

TEST_F(LineStripTest, ATypedRateTheDriverRefusesGivesTheOpenFailureBoxAListedOneDoesNot) {
  qvtest::FakeModemDriver driver(device.SlavePath());
  driver.RefuseRatesAbove(4000000);
  Start(device.SlavePath());
  auto* baud = Part<QLineEdit>(u"自定义波特率"_qs);
  QTest::mouseClick(baud, Qt::LeftButton);
  QTest::keyClicks(baud, u"12000000"_qs);
  ClickOpen();
  EXPECT_EQ(dlg->m_bPortOpen, 0);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_NE(qvtest::ToUtf8(boxes.Texts()[0]).find("the driver does not take 12000000 baud: "),
            std::string::npos)
      << qvtest::ToUtf8(boxes.Texts()[0]);
  boxes.Clear();
  // A listed rate the driver refuses leaves the driver's line, as the window
  // always did: 1382400, the last in the list, is refused too and the port
  // opens with the line the driver has.
  driver.RefuseRatesAbove(100000);
  QTest::mouseClick(baud, Qt::LeftButton);
  QTest::keyClick(baud, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(baud, Qt::Key_Delete);
  static_cast<CComboBox*>(dlg->GetDlgItem(IDC_COMBO_BAUD))->SetCurSel(15);
  ClickOpen();
  EXPECT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(LineStripTest, OverRfc2217TheClicksAreSetControlRequestsAndARefusalIsHinted) {
  qvtest::FakeServerBehaviour behaviour;
  behaviour.controlAnswer = 9;  // answers every SET-CONTROL "DTR off"
  qvtest::FakeRfc2217Server server(behaviour);
  Start(server.Url());
  ClickOpen();
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  Click(u"DTR"_qs);
  EXPECT_TRUE(qvtest::WaitUntil([&] {
    const auto requests = server.Requests();
    return std::find(requests.begin(), requests.end(), std::vector<std::uint8_t>{5, 8}) !=
           requests.end();
  }));
  EXPECT_TRUE(qvtest::WaitUntil([&] {
    return Hint() == "串口服务器未接受：DTR on, answered DTR off";
  })) << Hint();
  EXPECT_TRUE(Part<QAbstractButton>(u"复位脉冲"_qs)->isEnabled());
  EXPECT_TRUE(Part<QAbstractButton>(u"中断"_qs)->isEnabled());
}

TEST_F(LineStripTest, ARawTcpPortHasNoControlsAndSaysWhy) {
  qvtest::FakeRfc2217Server server({});
  Start("tcp://127.0.0.1:" + std::to_string(server.Port()));
  ClickOpen();
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  for (const char16_t* name : {u"DTR", u"RTS", u"复位脉冲", u"中断"}) {
    auto* button = Part<QAbstractButton>(QString::fromUtf16(name));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_TRUE(button->toolTip().contains(u"原始 TCP"_qs)) << button->toolTip().toStdString();
  }
}

}  // namespace
