// SPDX-License-Identifier: GPL-3.0-or-later
// The anchoring arithmetic on a fake dialog: offsets, scaling with 32-bit
// truncation toward zero, kept sizes, the overlap collapse, and the tables a
// registration refuses.
#include "layout/resize_layout.h"

#include <gtest/gtest.h>

#include <iterator>

#include "tests/layout/fake_layout_window.h"

namespace {

using layout::AnchorRow;
using layout::kKeepHeight;
using layout::kKeepWidth;
using layout::OffsetOf;
using layout::ScaleOf;
using layout_test::FakeLayoutWindow;
using platform::CRect;
using namespace layout;

// Each layout test places rectangles in a fake dialog, registers a table of anchor rows, changes
// the client size, calls OnSize and reads back where the controls went. The client size and
// rectangles at the moment of Register are the reference for later results, so they must be set
// first. The order of rows counts as well: a row may refer only to controls above it, and on an
// overlap the later control gives way.
constexpr int kA = 100, kB = 101, kC = 102;

// An offset edge keeps its distance from the reference edge: 350 in a width of 400 is -50, so 550
// in a width of 600. A scaled edge multiplies that distance: 50 * 800 / 400 = 100. A kept width is
// added to the new left edge, so 100 gives a right edge of 120. For the centres, 400 / 2 and 401 /
// 2 are both 200, so one more pixel moves nothing.
TEST(ResizeLayout, EdgesFollowTheirRules) {
  struct Case {
    const char* name;
    AnchorRow row;
    CRect control;  // at registration in a 400 x 190 dialog
    int width, height;
    CRect expected;
  } const cases[] = {
      {"scale left of dialog, twice as wide",
       {kA, ScaleOf(EDGE_LEFT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
       {50, 10, 70, 20},
       800,
       190,
       {100, 10, 120, 20}},
      {"scale left of dialog, 600 wide",
       {kA, ScaleOf(EDGE_LEFT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
       {50, 10, 70, 20},
       600,
       190,
       {75, 10, 95, 20}},
      {"offset right of dialog",
       {kA, OffsetOf(EDGE_RIGHT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
       {350, 10, 380, 20},
       600,
       190,
       {550, 10, 580, 20}},
      // (24 - 190) * 250 / 190 = -218.4, truncated toward zero to -218: 32, not 31.
      {"scale bottom of dialog: product first, truncation toward zero",
       {kA, OffsetOf(EDGE_LEFT), ScaleOf(EDGE_BOTTOM), kKeepWidth, kKeepHeight},
       {5, 24, 15, 34},
       400,
       250,
       {5, 32, 15, 42}},
      {"offset right and bottom: stretches",
       {kA, OffsetOf(EDGE_LEFT), OffsetOf(EDGE_TOP), OffsetOf(EDGE_RIGHT), OffsetOf(EDGE_BOTTOM)},
       {7, 8, 393, 180},
       500,
       300,
       {7, 8, 493, 290}},
      {"centres: (0 + 401) / 2 truncates",
       {kA, OffsetOf(EDGE_HCENTER), OffsetOf(EDGE_VCENTER), kKeepWidth, kKeepHeight},
       {200, 95, 210, 105},
       401,
       191,
       {200, 95, 210, 105}},
      {"an unknown mode gives 0",
       {kA, {9, 0, EDGE_LEFT}, OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
       {50, 10, 70, 20},
       400,
       190,
       {0, 10, 20, 20}},
      {"an unknown reference edge reads 0",
       {kA, {ANCHOR_OFFSET, 0, 42}, OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
       {50, 10, 70, 20},
       600,
       190,
       {50, 10, 70, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLayoutWindow dialog;
    dialog.Resize(400, 190);
    dialog.controls[kA] = c.control;
    CResizeLayout layout;
    // Register measures the dialog now, so the second Resize has to come after it. The result is 1
    // for an accepted table.
    ASSERT_EQ(layout.Register(1, &dialog, &c.row), 1);
    dialog.Resize(c.width, c.height);
    layout.OnSize();
    EXPECT_EQ(dialog.controls[kA], c.expected);
  }
}

// A width of 0 at registration would be the divisor of the scale, so 1 takes its place.
TEST(ResizeLayout, ScaleAgainstAControlRegisteredWithoutSizeDividesByOne) {
  // B's left follows A's right, scaled by A's width now over its width then (0).
  const AnchorRow rows[] = {
      {kA, OffsetOf(EDGE_LEFT), OffsetOf(EDGE_TOP), OffsetOf(EDGE_RIGHT), kKeepHeight},
      {kB, ScaleOf(EDGE_RIGHT, kA), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
  };
  FakeLayoutWindow dialog;
  // At registration the dialog and A are 0 wide.
  dialog.Resize(0, 100);
  dialog.controls[kA] = {0, 0, 0, 10};
  dialog.controls[kB] = {10, 20, 20, 30};
  CResizeLayout layout;
  ASSERT_EQ(layout.Register(2, &dialog, rows), 1);
  dialog.Resize(3, 100);  // A is now 3 wide: the distance 10 becomes 10 * 3 / 1
  layout.OnSize();
  EXPECT_EQ(dialog.controls[kA], (CRect{0, 0, 3, 10}));
  // A's right edge is now 3 and the scaled distance 30, which puts B's left at 33; its kept width
  // of 10 gives 43.
  EXPECT_EQ(dialog.controls[kB], (CRect{33, 20, 43, 30}));
}

// Three controls in a row; B and C keep their widths at the right edge.
class OverlapTest : public ::testing::Test {
 protected:
  // In a width of 300, B's left lies 150 and C's 50 from the right edge. Shrinking the dialog
  // therefore pushes both towards A, which stays where it is.
  void SetUp() override {
    dialog.Resize(300, 100);
    dialog.controls[kA] = {0, 0, 100, 20};
    dialog.controls[kB] = {150, 0, 200, 20};
    dialog.controls[kC] = {250, 0, 300, 20};
    ASSERT_EQ(layout.Register(3, &dialog, kRows), 1);
  }
  static constexpr AnchorRow kRows[] = {
      {kA, OffsetOf(EDGE_LEFT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
      {kB, OffsetOf(EDGE_RIGHT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
      {kC, OffsetOf(EDGE_RIGHT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
  };
  FakeLayoutWindow dialog;
  CResizeLayout layout;
};

TEST_F(OverlapTest, ALaterControlThatWouldOverlapCollapsesUntilThereIsRoom) {
  dialog.Resize(220, 100);  // B would be 70..120: over A
  layout.OnSize();
  EXPECT_EQ(dialog.controls[kA], (CRect{0, 0, 100, 20}));
  EXPECT_EQ(dialog.controls[kB], CRect{}) << "collapsed to 0, 0 with no size";
  // Results are indexed by table row, so 1 is B.
  EXPECT_EQ(layout.Result(1).overlapped, 1);
  // 250 - 300 + 220 = 170, clear of A's right edge at 100.
  EXPECT_EQ(dialog.controls[kC], (CRect{170, 0, 220, 20}))
      << "a collapsed control overlaps nothing";

  // B regains its full width because positions are computed from the registration rectangles, not
  // from the collapsed one now in the dialog.
  dialog.Resize(300, 100);
  layout.OnSize();
  EXPECT_EQ(dialog.controls[kB], (CRect{150, 0, 200, 20})) << "back when there is room";
  EXPECT_EQ(dialog.controls[kC], (CRect{250, 0, 300, 20}));
}

// Right and bottom edges are exclusive: A ends at 100 and B begins at 100 without sharing a pixel.
TEST_F(OverlapTest, TouchingRectanglesDoNotOverlap) {
  dialog.Resize(250, 100);  // B is 100..150: touches A's right edge
  layout.OnSize();
  EXPECT_EQ(dialog.controls[kB], (CRect{100, 0, 150, 20}));
  EXPECT_EQ(layout.Result(1).overlapped, 0);
}

TEST_F(OverlapTest, HiddenControlsAreNeverCollapsed) {
  // Hidden only after registration, so visibility has to be read at each size event and not once
  // in Register.
  dialog.hidden.insert(kB);
  dialog.Resize(220, 100);
  layout.OnSize();
  // B lands on A, which ends at 100, and still keeps its place and size, ready for when it is
  // shown.
  EXPECT_EQ(dialog.controls[kB], (CRect{70, 0, 120, 20}));
  EXPECT_EQ(layout.Result(1).visible, 0);
}

TEST_F(OverlapTest, BackAtTheRegistrationSizeEveryRectangleIsRestored) {
  // At a width of 120, B would be at -30..20 and C at 70..120, both over A, so the run passes
  // through collapsed states. The registration size must come last; a layout that worked from its
  // previous results would not find its way back from them.
  for (const auto& [w, h] : {std::pair{120, 30}, {1000, 700}, {1, 1}, {300, 100}}) {
    dialog.Resize(w, h);
    layout.OnSize();
  }
  EXPECT_EQ(dialog.controls[kA], (CRect{0, 0, 100, 20}));
  EXPECT_EQ(dialog.controls[kB], (CRect{150, 0, 200, 20}));
  EXPECT_EQ(dialog.controls[kC], (CRect{250, 0, 300, 20}));
}

TEST_F(OverlapTest, LaterSizeEventsReuseTheResults) {
  layout.OnSize();
  const layout::LayoutResult* first = &layout.Result(0);
  dialog.Resize(500, 300);
  layout.OnSize();
  // The addresses are compared, not the contents: a size event fills the existing results in
  // place, so a reference to one stays valid.
  EXPECT_EQ(&layout.Result(0), first);
}

// Without a table there is no dialog to ask for its size, so OnSize has to cope with having none.
TEST(ResizeLayout, SizeEventsBeforeRegistrationDoNothing) {
  CResizeLayout layout;
  layout.OnSize();
  EXPECT_EQ(layout.Count(), 0);
}

// A table is taken whole or not at all: the valid row for kA does not get in when the second row
// is refused.
TEST(ResizeLayout, RefusesTablesItCannotCompute) {
  struct Case {
    const char* name;
    AnchorRow second;  // after a valid row for kA
  } const cases[] = {
      {"reference to a control not in the table",
       {kB, OffsetOf(EDGE_LEFT, kC), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight}},
      {"reference to itself",
       {kB, OffsetOf(EDGE_LEFT), OffsetOf(EDGE_TOP, kB), kKeepWidth, kKeepHeight}},
      {"keep width on the left edge",
       {kB, kKeepWidth, OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight}},
      {"keep height on the top edge",
       {kB, OffsetOf(EDGE_LEFT), kKeepHeight, kKeepWidth, kKeepHeight}},
      {"keep width on the top edge",
       {kB, OffsetOf(EDGE_LEFT), kKeepWidth, kKeepWidth, kKeepHeight}},
      {"a control the dialog lacks",
       {kC + 50, OffsetOf(EDGE_LEFT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnchorRow rows[] = {
        {kA, OffsetOf(EDGE_LEFT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
        c.second,
    };
    FakeLayoutWindow dialog;
    dialog.Resize(100, 100);
    dialog.controls[kA] = {0, 0, 10, 10};
    dialog.controls[kB] = {20, 0, 30, 10};
    // kB and kC are in the dialog, so the reference to kC is refused because the table has no row
    // for it; only the last case names a control that the dialog lacks.
    dialog.controls[kC] = {40, 0, 50, 10};
    CResizeLayout layout;
    EXPECT_EQ(layout.Register(2, &dialog, rows), 0);
    EXPECT_EQ(layout.Count(), 0);
    dialog.Resize(200, 200);
    layout.OnSize();  // nothing to move
    EXPECT_EQ(dialog.controls[kA], (CRect{0, 0, 10, 10}));
  }
}

TEST(ResizeLayout, AReferenceLaterInTheTableIsRefused) {
  const AnchorRow rows[] = {
      {kA, OffsetOf(EDGE_LEFT, kB), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
      {kB, OffsetOf(EDGE_LEFT), OffsetOf(EDGE_TOP), kKeepWidth, kKeepHeight},
  };
  // CheckTable judges the rows alone, without a dialog, and gives something other than null for a
  // refusal. Here kA would need kB's edge before kB's own row has had its turn.
  EXPECT_NE(CResizeLayout::CheckTable(2, rows), nullptr);
}

}  // namespace
