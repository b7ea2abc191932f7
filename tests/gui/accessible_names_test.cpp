// SPDX-License-Identifier: GPL-3.0-or-later
// Accessible names on the real main window and its four pages: every control
// is named (rules excepted), by its caption or by the label beside it, and a
// caption the program changes renames its control. A check box's accessible
// actions do what a click does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "res/templates.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

class AccessibleNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    CQuilvaneDlg::s_pfnListPorts = &qvtest::MappedPortsOnly;
    qvtest::SetPortMap("COM1=" + device.SlavePath());
    dlg = std::make_unique<CQuilvaneDlg>();
    AfxSetMainWnd(dlg.get());
    ASSERT_TRUE(dlg->Create());
  }
  void TearDown() override {
    dlg->DestroyWindow();
    AfxSetMainWnd(nullptr);
    qvtest::SetPortMap("");
  }

  // The windows made from the templates, with their templates.
  std::vector<std::pair<CDialog*, const DialogTemplate*>> Dialogs() {
    return {{dlg.get(), &res::kMainDialogTemplate},
            {&dlg->m_pageSingle, &res::kTab1Template},
            {&dlg->m_pageMulti, &res::kTab2Template},
            {&dlg->m_pageDgus, &res::kTab3Template},
            {&dlg->m_pageHelp, &res::kHelpTemplate}};
  }
  QWidget* Widget(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->GetWidget(); }
  // The name assistive technology is given.
  static std::string NameSeenByAssistiveTechnology(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name).toStdString() : std::string();
  }
  // The names of the labels assistive technology finds for `widget`.
  static std::vector<std::string> LabelsSeenByAssistiveTechnology(QWidget* widget) {
    std::vector<std::string> names;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face == nullptr) return names;
    for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
      names.push_back(label->text(QAccessible::Name).toStdString());
    }
    return names;
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
  std::unique_ptr<CQuilvaneDlg> dlg;
};

TEST_F(AccessibleNamesTest, EveryControlOfTheWindowAndItsPagesHasAName) {
  for (const auto& [dialog, dialogTemplate] : Dialogs()) {
    for (const ControlTemplate& control : dialogTemplate->controls) {
      if (control.kind == ControlKind::EtchedLine) continue;  // separators
      SCOPED_TRACE(testing::Message()
                   << "dialog " << dialogTemplate->id << ", control " << control.id);
      QWidget* widget = Widget(*dialog, control.id);
      const std::string name = widget->accessibleName().toStdString();
      EXPECT_FALSE(name.empty());
      switch (control.kind) {
        case ControlKind::ComboDropList:
          // Qt names a combo box by its current item on Linux and leaves the
          // label to the label relation.
          if (NameSeenByAssistiveTechnology(widget) != name) {
            EXPECT_EQ(LabelsSeenByAssistiveTechnology(widget), std::vector<std::string>{name});
          }
          break;
        case ControlKind::Tab:
          // The tab strip speaks for itself: its name is the selected tab's.
          break;
        default:
          EXPECT_EQ(NameSeenByAssistiveTechnology(widget), name);
      }
    }
  }
}

TEST_F(AccessibleNamesTest, ControlsAreNamedByTheirCaptionOrTheLabelBesideThem) {
  using namespace res;
  struct Case {
    const char* name;
    CDialog* dialog;
    int id;
    QString accessibleName;
  };
  const Case cases[] = {
      {"button", dlg.get(), IDC_BTN_OPEN, "打开串口"},
      {"check box", dlg.get(), IDC_CHECK_HEXDISP, "16进制显示"},
      {"combo, label at its left", dlg.get(), IDC_COMBO_BAUD, "波特率"},
      {"port combo", dlg.get(), IDC_COMBO_PORT, "串口选择"},
      {"counter, label at its left", dlg.get(), IDC_EDIT_RXCOUNT, "串口接收:"},
      {"hint line, the nearer label", dlg.get(), IDC_EDIT_HINT, "操作提示:"},
      {"receive area, label above it", dlg.get(), IDC_EDIT_RECV, "串口接收:"},
      {"tab control", dlg.get(), IDC_TAB_PAGES, "串口发送:"},
      {"single send: message", &dlg->m_pageSingle, tab1::IDC_EDIT_SENDTEXT, "发送数据"},
      {"single send: prefix", &dlg->m_pageSingle, tab1::IDC_EDIT_INSERT, "前插入数据"},
      {"single send: period", &dlg->m_pageSingle, tab1::IDC_EDIT_PERIOD, "定时发送周期 (ms)"},
      {"multi send: a command", &dlg->m_pageMulti, tab2::kRowCmdIds[7], "指令内容"},
      {"multi send: a hex box", &dlg->m_pageMulti, tab2::kRowHexIds[2], "16进制发送"},
      {"multi send: a CR/LF box", &dlg->m_pageMulti, tab2::kRowCrLfIds[9], "CR/LF"},
      {"multi send: page number", &dlg->m_pageMulti, tab2::IDC_MULTI_PAGE, "当前页:"},
      {"DGUS: header", &dlg->m_pageDgus, tab3::IDC_EDIT_DGUS_HEAD, "DGUS帧头（16进制）"},
      {"DGUS: address", &dlg->m_pageDgus, tab3::IDC_EDIT_DGUS_ADDR, "地址（16进制）"},
      {"DGUS: screen list", &dlg->m_pageDgus, tab3::IDC_COMBO_DGUS_SCREEN, "切换到第几屏"},
      {"help: icon", &dlg->m_pageHelp, help::IDC_HELP_ICON, "Quilvane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Widget(*c.dialog, c.id)->accessibleName(), c.accessibleName);
  }
}

TEST_F(AccessibleNamesTest, AChangedCaptionRenamesItsControl) {
  QWidget* open = Widget(*dlg, res::IDC_BTN_OPEN);
  QTest::mouseClick(qobject_cast<QAbstractButton*>(open), Qt::LeftButton);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  EXPECT_EQ(open->accessibleName(), "关闭串口");
  EXPECT_EQ(NameSeenByAssistiveTechnology(open), "关闭串口");
  // Labels keep naming their controls; edits' texts are values, not names.
  dlg->m_editHint.SetWindowText(u"成功打开了串口");
  EXPECT_EQ(Widget(*dlg, res::IDC_EDIT_HINT)->accessibleName(), "操作提示:");
}

// A screen reader toggles a check box through its action interface; the
// window must then run what a click runs, not only show the mark.
TEST_F(AccessibleNamesTest, ACheckBoxsAccessibleActionsRunWhatAClickRuns) {
  using namespace res;
  const std::string logPath =
      (std::filesystem::temp_directory_path() / ("qv_a11y_log_" + std::to_string(getpid())))
          .string();
  dlg->m_strLogFileName = QString::fromStdString(logPath).toStdU16String();
  QTest::mouseClick(Widget(*dlg, IDC_BTN_OPEN), Qt::LeftButton);
  ASSERT_EQ(dlg->m_bPortOpen, 1);
  dlg->m_pageSingle.GetDlgItem(tab1::IDC_EDIT_PERIOD)->SetWindowText(u"100000");
  struct Case {
    const char* name;
    CDialog* dialog;
    int id;
    std::function<bool()> running;  // what the click starts
  };
  const Case cases[] = {
      {"16进制显示", dlg.get(), IDC_CHECK_HEXDISP,
       [&] { return static_cast<CButton*>(dlg->GetDlgItem(IDC_CHECK_HEXDISP))->GetCheck() == 1; }},
      {"记录日志", dlg.get(), IDC_CHECK_LOG, [&] { return dlg->m_bLogging == 1; }},
      {"定时发送", &dlg->m_pageSingle, tab1::IDC_CHECK_AUTOSEND,
       [&] { return dlg->IsTimerRunning(IDT_AUTOSEND); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Widget(*c.dialog, c.id));
    ASSERT_NE(face, nullptr);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // On by toggling, off by pressing: each as a click, at once.
    for (const QString& action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
      const bool wasOn = c.running();
      actions->doAction(action);
      EXPECT_EQ(c.running(), !wasOn) << action.toStdString();
      EXPECT_EQ(face->state().checked, !wasOn) << action.toStdString();
    }
  }
  EXPECT_TRUE(boxes.Texts().empty());
  std::filesystem::remove(logPath);
}

}  // namespace
