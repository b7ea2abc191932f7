// SPDX-License-Identifier: GPL-3.0-or-later
// The five anchor tables against the real templates: every control once, in
// a table the layout accepts.
#include "layout/anchor_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "layout/resize_layout.h"
#include "res/templates.h"

namespace {

// Holds each dialog's anchor table against the template it lays out, one parameterised run per
// entry of kTables. The row count is written down here a third time, so a control added to the
// template or the table alone fails, and one added to both still has to be entered here.
struct Named {
  const char* name;
  const platform::DialogTemplate* dialog;
  std::span<const layout::AnchorRow> table;
  size_t rows;
};

const Named kTables[] = {
    {"main", &res::kMainDialogTemplate, layout::kMainAnchors, 31},
    {"tab1", &res::kTab1Template, layout::kTab1Anchors, 9},
    {"tab2", &res::kTab2Template, layout::kTab2Anchors, 54},
    {"tab3", &res::kTab3Template, layout::kTab3Anchors, 20},
    {"help", &res::kHelpTemplate, layout::kHelpAnchors, 4},
};

class AnchorTableTest : public ::testing::TestWithParam<Named> {};

TEST_P(AnchorTableTest, NamesEveryControlOfItsTemplateOnce) {
  const Named& t = GetParam();
  ASSERT_EQ(t.table.size(), t.rows);
  ASSERT_EQ(t.dialog->controls.size(), t.rows);
  std::map<int, int> rowsPerId;
  for (const layout::AnchorRow& row : t.table) ++rowsPerId[row.id];
  for (const platform::ControlTemplate& control : t.dialog->controls) {
    // An id without a row is created by operator[] with a count of 0, so a missing control fails
    // just as a doubled one does.
    EXPECT_EQ(rowsPerId[control.id], 1) << "control " << control.id;
  }
}

TEST_P(AnchorTableTest, IsATableTheLayoutAccepts) {
  const Named& t = GetParam();
  // CheckTable returns null for a table it accepts.
  EXPECT_EQ(CResizeLayout::CheckTable(static_cast<int>(t.table.size()), t.table.data()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllTables, AnchorTableTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
