// SPDX-License-Identifier: GPL-3.0-or-later
// The rows a series' line covers per pixel column: a column's spread, the
// joins to its neighbours split at their middle, joins across empty
// columns, and the cut at the plot area's edges.
#include "plot/column_spans.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Row = 100 - value: a value's row is easy to read off.
constexpr plot::RowScale kScale{100, 0, 1};

plot::ColumnRange Column(double first, double min, double max, double last) {
  return {false, min, max, first, last};
}

plot::ColumnRange Flat(double value) {
  return Column(value, value, value, value);
}

const plot::ColumnRange kNone{};

struct Span {
  int top, bottom;  // top > bottom: no span
  bool operator==(const Span&) const = default;
};

constexpr Span kEmpty{1, 0};

struct SpansCase {
  std::string name;
  std::vector<plot::ColumnRange> columns;
  int clipTop, clipBottom;
  std::vector<Span> expected;
};

void PrintTo(const SpansCase& c, std::ostream* out) {
  *out << c.name;
}

class ColumnSpansTest : public testing::TestWithParam<SpansCase> {};

TEST_P(ColumnSpansTest, CoversExactlyTheLinesRows) {
  const SpansCase& c = GetParam();
  const std::vector<plot::PixelSpan> spans =
      plot::ColumnSpans(c.columns, kScale, c.clipTop, c.clipBottom);
  std::vector<Span> got;
  for (const plot::PixelSpan& span : spans) {
    got.push_back(span.empty ? kEmpty : Span{span.top, span.bottom});
  }
  ASSERT_EQ(got.size(), c.expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].top, c.expected[i].top) << "column " << i;
    EXPECT_EQ(got[i].bottom, c.expected[i].bottom) << "column " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ColumnSpansTest,
    testing::Values(
        SpansCase{"flat line: one row a column",
                  {Flat(10), Flat(10), Flat(10)},
                  0,
                  200,
                  {{90, 90}, {90, 90}, {90, 90}}},
        // 0 -> 10 -> -10 -> 0 in the middle column: from 10's row to -10's,
        // its flat neighbours untouched.
        SpansCase{"a column's spread whole, once",
                  {Flat(0), Column(0, -10, 10, 0), Flat(0)},
                  0,
                  200,
                  {{100, 100}, {90, 110}, {100, 100}}},
        // A rise of 20 between neighbours: each column takes its half, the
        // middle row the right one's.
        SpansCase{
            "steep join split at its middle", {Flat(0), Flat(20)}, 0, 200, {{91, 100}, {80, 90}}},
        // As a one-pixel line: a row a column, none drawn twice.
        SpansCase{"a row a column stays one pixel thick",
                  {Flat(0), Flat(1), Flat(2), Flat(1)},
                  0,
                  200,
                  {{100, 100}, {99, 99}, {98, 98}, {99, 99}}},
        // A column's last value starts the join, its first value ends it.
        SpansCase{"join from last to first",
                  {Column(0, 0, 4, 4), Column(12, 12, 16, 16)},
                  0,
                  200,
                  {{93, 100}, {84, 92}}},
        // Empty columns between two points: the line crosses them, each
        // column the part over its own width, every row once.
        SpansCase{"join across empty columns",
                  {Flat(0), kNone, kNone, kNone, Flat(40)},
                  0,
                  200,
                  {{96, 100}, {86, 95}, {76, 85}, {66, 75}, {60, 65}}},
        SpansCase{
            "empty ends stay empty", {kNone, Flat(5), kNone}, 0, 200, {kEmpty, {95, 95}, kEmpty}},
        // Rows 90..100 only: a spread beyond is cut, a column wholly
        // beyond is not drawn (30's joins reach row 82), a join is cut
        // where it leaves the rows.
        SpansCase{"cut at the area's edges",
                  {Column(5, -50, 50, 5), Flat(30), Flat(5)},
                  90,
                  100,
                  {{90, 100}, kEmpty, {90, 95}}}),
    [](const testing::TestParamInfo<SpansCase>& info) {
      std::string name;
      for (const char ch : info.param.name) name += std::isalnum(ch) ? ch : '_';
      return name;
    });

}  // namespace
