// SPDX-License-Identifier: GPL-3.0-or-later
// Serial devices that come and go while the window is open, on a fake sysfs
// tty folder and a temporary folder standing in for /dev: the hint line's
// list and the port tooltip follow without a restart, COM numbers stay with
// their devices, and a hint the user has been shown since is left alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/quilvane_dlg.h"
#include "platform/serial/ports/com_ports.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/testkit/fake_tty_tree.h"

using namespace platform;
using namespace res;

namespace {

namespace fs = std::filesystem;

// What the window lists: the fake tree, numbered for the whole test.
struct FakeSystem {
  qvtest::FakeTtyTree tree;
  fs::path devices;
  ComNumbering numbering;
};
FakeSystem* g_system = nullptr;

std::vector<SerialPortEntry> ListFakeSystem() {
  return g_system->numbering.List({g_system->tree.TtyRoot(), g_system->devices.string(), nullptr});
}

class LivePortListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    m_system.devices = m_system.tree.Root() / "dev";
    fs::create_directories(m_system.devices);
    g_system = &m_system;
    m_deviceFolder = m_system.devices.string();
    CQuilvaneDlg::s_pfnListPorts = &ListFakeSystem;
    CQuilvaneDlg::s_pszDeviceFolder = m_deviceFolder.c_str();
  }
  void TearDown() override {
    if (dlg) {
      dlg->DestroyWindow();
      AfxSetMainWnd(nullptr);
      dlg.reset();
    }
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    CQuilvaneDlg::s_pszDeviceFolder = "/dev";
    g_system = nullptr;
  }

  void CreateWindow() {
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
  }
  // A device comes as the kernel makes it: its tty folder, then its node.
  void Plug(const std::string& name) {
    m_system.tree.AddDevice(name, "bus/" + name);
    std::ofstream(m_system.devices / name) << "";
  }
  void Unplug(const std::string& name) {
    m_system.tree.RemoveTty(name);
    fs::remove(m_system.devices / name);
  }
  std::string Dev(const std::string& name) { return (m_system.devices / name).string(); }
  std::string Hint() { return qvtest::ToUtf8(dlg->m_editHint.GetWindowText()); }
  std::string ToolTip() { return dlg->m_comboPort.GetWidget()->toolTip().toStdString(); }
  bool HintBecomes(const std::string& text) {
    return qvtest::WaitUntil([&] { return Hint() == text; });
  }

  FakeSystem m_system;
  std::string m_deviceFolder;
  std::unique_ptr<CQuilvaneDlg> dlg;
  qvtest::MessageBoxRecorder boxes;
};

TEST_F(LivePortListTest, HintAndToolTipFollowTheDevicesAndNumbersStay) {
  Plug("ttyUSB0");
  Plug("ttyACM0");
  CreateWindow();
  EXPECT_EQ(Hint(), "当前系统中有2个串口:   COM1; COM2; ");

  const struct {
    const char* what;
    std::function<void()> change;
    std::string hint;
    std::string toolTip;
  } steps[] = {
      {"a device is plugged in", [&] { Plug("ttyUSB1"); },
       "当前系统中有3个串口:   COM1; COM2; COM3; ",
       "COM1  " + Dev("ttyUSB0") + "\nCOM2  " + Dev("ttyACM0") + "\nCOM3  " + Dev("ttyUSB1")},
      {"one goes away, the others keep their numbers", [&] { Unplug("ttyUSB0"); },
       "当前系统中有2个串口:   COM2; COM3; ",
       "COM2  " + Dev("ttyACM0") + "\nCOM3  " + Dev("ttyUSB1")},
      {"a new one does not take the number of the one that went", [&] { Plug("ttyACM1"); },
       "当前系统中有3个串口:   COM2; COM3; COM4; ",
       "COM2  " + Dev("ttyACM0") + "\nCOM3  " + Dev("ttyUSB1") + "\nCOM4  " + Dev("ttyACM1")},
      {"the one that went is back under its number", [&] { Plug("ttyUSB0"); },
       "当前系统中有4个串口:   COM1; COM2; COM3; COM4; ",
       "COM1  " + Dev("ttyUSB0") + "\nCOM2  " + Dev("ttyACM0") + "\nCOM3  " + Dev("ttyUSB1") +
           "\nCOM4  " + Dev("ttyACM1")},
      {"all go away",
       [&] {
         for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyACM1"}) Unplug(name);
       },
       "当前系统中没有串口", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_TRUE(HintBecomes(step.hint)) << Hint();
    EXPECT_EQ(ToolTip(), step.toolTip);
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(LivePortListTest, AHintShownSinceIsLeftAloneWhileTheToolTipFollows) {
  Plug("ttyUSB0");
  CreateWindow();
  ASSERT_EQ(Hint(), "当前系统中有1个串口:   COM1; ");
  // Typing a message to send shows its byte count in the hint line.
  QTest::keyClicks(dlg->m_pageSingle.GetDlgItem(tab1::IDC_EDIT_SENDTEXT)->GetWidget(), "AB");
  const std::string typed = Hint();
  ASSERT_EQ(typed, "待发送字符个数: 2");

  Plug("ttyUSB1");
  ASSERT_TRUE(
      qvtest::WaitUntil([&] { return ToolTip().find(Dev("ttyUSB1")) != std::string::npos; }));
  EXPECT_EQ(Hint(), typed);
}

}  // namespace
