// SPDX-License-Identifier: GPL-3.0-or-later
// Which caption names each control of a template: a control's own caption,
// the label at its left on its first row, the static text before it, or the
// template's label table.
#include "platform/control_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// One dialog with a case of each rule. Positions in dialog units.
constexpr ControlTemplate kControls[] = {
    /* 0 */ {100, ControlKind::PushButton, u"打开", 200, 5, 50, 14, kTabStop},
    /* 1 */ {101, ControlKind::Static, u"波特率", 10, 32, 30, 8},
    /* 2 */ {102, ControlKind::Static, u"远的标签", 0, 52, 20, 8},
    /* 3 */ {103, ControlKind::ComboDropList, u"", 50, 30, 60, 60, kTabStop},  // 1 beside it
    /* 4 */ {104, ControlKind::Edit, u"", 40, 50, 60, 14, kTabStop},  // 2 is 20 away: too far
    /* 5 */ {105, ControlKind::Static, u"前一个", 120, 70, 30, 8},
    /* 6 */ {106, ControlKind::Edit, u"", 10, 90, 60, 14, kTabStop},  // 5 stands before it
    /* 7 */ {107, ControlKind::CheckBox, u"", 10, 110, 10, 10, kTabStop},
    /* 8 */ {108, ControlKind::Edit, u"", 30, 110, 60, 14, kTabStop},  // 7 has no caption
    /* 9 */ {109, ControlKind::Static, u"上面的标签", 10, 130, 40, 8},
    /* 10 */ {110, ControlKind::Edit, u"", 10, 140, 100, 40, kMultiLine | kTabStop},  // table
    /* 11 */ {111, ControlKind::EtchedLine, u"", 0, 185, 200, 1},
    /* 12 */ {112, ControlKind::Icon, u"", 0, 190, 20, 20},
    /* 13 */ {113, ControlKind::Static, u"更近", 91, 200, 6, 8},
    /* 14 */ {114, ControlKind::Static, u"左", 85, 200, 5, 8},
    /* 15 */ {115, ControlKind::Edit, u"", 100, 198, 40, 14, kTabStop},  // the nearer of 13, 14
    /* 16 */ {116, ControlKind::Edit, u"", 185, 214, 40, 14, kTabStop},  // 17 is a row lower
    /* 17 */ {117, ControlKind::Static, u"另一行", 150, 230, 30, 8},
    /* 18 */ {118, ControlKind::Tab, u"", 0, 250, 200, 50, kTabStop},  // table
};

constexpr LabelFor kTable[] = {{105, 110}, {100, 118}, {999, 108}};

constexpr DialogTemplate kDialog = {1, 300, 300, 8, u"", kDlgChild, kControls, kTable};

TEST(ControlLabelsTest, EachRuleFindsItsCaption) {
  const std::vector<int> labels = FindControlLabels(kDialog);
  ASSERT_EQ(labels.size(), std::size(kControls));
  struct Expectation {
    const char* name;
    int control;
    int label;
  };
  const Expectation cases[] = {
      {"button: its own caption", 0, 0},
      {"static text: its own caption", 1, 1},
      {"combo: the label beside its first row", 3, 1},
      {"edit: a label too far to the left does not count", 4, kNoLabel},
      {"edit: the static text before it", 6, 5},
      {"check box without caption and no table entry", 7, kNoLabel},
      {"edit after a caption-less check box; table names a missing label", 8, kNoLabel},
      {"multi-line edit: from the table, over the static text before it", 10, 5},
      {"etched rule: separators have no name", 11, kNoLabel},
      {"icon: named by the dialog layer", 12, kNoLabel},
      {"edit: the nearer of two labels at its left", 15, 13},
      {"edit: a label on another row does not count", 16, kNoLabel},
      {"tab control: from the table, a button's caption", 18, 0},
  };
  for (const Expectation& e : cases) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(labels[e.control], e.label);
  }
}

}  // namespace
