// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded store of series: labelled values keyed by label in any order,
// positional ones by place and named by a line of names, the window length,
// the series limit, and the CSV of what it keeps.
#include "plot/series_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/plot_options.h"

namespace {

using plot::ParseLine;
using plot::SeriesStore;

void Feed(SeriesStore& store, const std::u16string& line, double seconds = 0) {
  store.Add(ParseLine(line), seconds);
}

std::vector<double> Values(const plot::Series& series) {
  std::vector<double> values;
  for (size_t i = 0; i < series.points.Size(); ++i) values.push_back(series.points.At(i).value);
  return values;
}

TEST(PlotSeriesStoreTest, KeysLabelsWhateverTheirOrderAndNamesPositions) {
  SeriesStore store(100);
  Feed(store, u"a:1 b:2");
  Feed(store, u"b:20 a:10");
  Feed(store, u"5 6");
  Feed(store, u"x y");  // names the positional series from now on
  Feed(store, u"7 8");
  const auto& all = store.All();
  ASSERT_EQ(all.size(), 4U);
  EXPECT_EQ(all[0].name, u"a");
  EXPECT_EQ(Values(all[0]), (std::vector<double>{1, 10}));
  EXPECT_EQ(Values(all[1]), (std::vector<double>{2, 20}));
  EXPECT_EQ(all[2].name, u"x");
  EXPECT_EQ(Values(all[2]), (std::vector<double>{5, 7}));
  EXPECT_EQ(all[3].name, u"y");
  EXPECT_EQ(Values(all[3]), (std::vector<double>{6, 8}));
  // The names line brought no sample: samples count lines with values.
  EXPECT_EQ(all[3].points.Newest().sample, 3);
}

TEST(PlotSeriesStoreTest, TextLinesDoNotEndASeries) {
  SeriesStore store(100);
  Feed(store, u"t:1");
  Feed(store, u"Status: calibrating…");
  Feed(store, u"t:2");
  ASSERT_EQ(store.All().size(), 1U);
  EXPECT_EQ(Values(store.All()[0]), (std::vector<double>{1, 2}));
}

TEST(PlotSeriesStoreTest, KeepsTheLastWindowLengthPointsAndNoMore) {
  SeriesStore store(50);
  for (int i = 0; i < 1000; ++i) Feed(store, u"v:" + std::u16string(1, u'0' + i % 10), i * 0.001);
  const plot::PointRing& points = store.All()[0].points;
  ASSERT_EQ(points.Size(), 50U);
  EXPECT_EQ(points.At(0).sample, 950);
  EXPECT_EQ(points.Newest().sample, 999);
  EXPECT_DOUBLE_EQ(points.Newest().seconds, 0.999);
  // Shorter keeps the newest; the length is clamped to 50..100000.
  store.SetWindowLength(10);
  EXPECT_EQ(store.WindowLength(), plot::kShortestWindow);
  store.SetWindowLength(200000);
  EXPECT_EQ(store.WindowLength(), plot::kLongestWindow);
  EXPECT_EQ(store.All()[0].points.At(0).sample, 950);
  store.SetWindowLength(60);
  for (int i = 0; i < 30; ++i) Feed(store, u"v:1");
  EXPECT_EQ(store.All()[0].points.Size(), 60U);
  EXPECT_EQ(store.All()[0].points.At(0).sample, 970);
}

TEST(PlotSeriesStoreTest, TakesSixteenSeriesAndDropsValuesBeyond) {
  SeriesStore store(100);
  std::u16string line;
  for (int i = 0; i < 20; ++i) line += u"1 ";
  Feed(store, line);
  EXPECT_EQ(store.All().size(), plot::kMaxSeries);
  Feed(store, u"new:1");
  EXPECT_EQ(store.All().size(), plot::kMaxSeries);
}

TEST(PlotSeriesStoreTest, ClearStartsSamplesAndTimeAgain) {
  SeriesStore store(100);
  Feed(store, u"1", 5);
  Feed(store, u"2", 6);
  store.Clear();
  Feed(store, u"3", 9);
  ASSERT_EQ(store.All().size(), 1U);
  EXPECT_EQ(store.All()[0].points.At(0).sample, 0);
  EXPECT_EQ(store.All()[0].points.At(0).seconds, 0);
}

TEST(PlotCsvTest, OneRowPerSampleWithEmptyCellsWhereASeriesHadNoValue) {
  SeriesStore store(100);
  Feed(store, u"a:1 b:2", 10);
  Feed(store, u"b:3", 10.5);
  Feed(store, u"a:-0.25", 11.25);
  Feed(store, u"say,\"hi\":4", 12);  // a label with a quote
  EXPECT_EQ(plot::StoreCsv(store),
            "sample,seconds,a,b,\"\"\"hi\"\"\"\n"
            "0,0,1,2,\n"
            "1,0.5,,3,\n"
            "2,1.25,-0.25,,\n"
            "3,2,,,4\n");
}

}  // namespace
