// SPDX-License-Identifier: GPL-3.0-or-later
// The plot window's section: values read back, fall back one by one, and
// the section appears only once the state left the first one.
#include "settings/plot_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using plot::PlotOptions;
using Keys = std::map<std::u16string, std::u16string>;  // keys of PLOT

// Holds a reference to the map, not a copy: keep the map alive as long as the reader is used.
settings::ProfileReader ReaderOf(const Keys& keys) {
  return [&keys](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
    if (section != settings::kPlotSection) return std::u16string(def);
    const auto found = keys.find(std::u16string(key));
    return found == keys.end() ? std::u16string(def) : found->second;
  };
}

// Turns writes into the map ReaderOf serves, so what was written can be read back. A key written
// twice keeps its last value.
Keys KeysOf(const std::vector<settings::ProfileWrite>& writes) {
  Keys keys;
  for (const auto& write : writes) {
    // The literal pins the section's name, which a comparison with kPlotSection could not do.
    // EXPECT is needed because ASSERT returns without a value and would not compile in a function
    // that returns Keys.
    EXPECT_EQ(write.section, u"PLOT");
    keys[write.key] = write.value;
  }
  return keys;
}

PlotOptions With(void (*change)(PlotOptions&)) {
  PlotOptions options;
  change(options);
  return options;
}

// The positional initialiser of the second case follows the order in which PlotOptions declares
// its members, so reordering them means changing that case as well.
TEST(PlotKeysTest, ValuesReadBackOrFallBackOneByOne) {
  struct Case {
    const char* name;
    Keys keys;
    PlotOptions expected;
  };
  const Case cases[] = {
      {"no keys", {}, {}},
      {"every option changed",
       {{u"OPEN", u"1"},
        {u"WINDOW_LENGTH", u"5000"},
        {u"AUTOSCALE", u"0"},
        {u"Y_MIN", u"-1.5"},
        {u"Y_MAX", u"2e3"},
        {u"X_AXIS", u"SECONDS"},
        {u"HIDDEN", u"temp,湿度"}},
       {true, 5000, false, -1.5, 2000, plot::XAxis::kSeconds, {u"temp", u"湿度"}}},
      {"a window length out of range", {{u"WINDOW_LENGTH", u"49"}}, {}},
      {"a window length too long", {{u"WINDOW_LENGTH", u"100001"}}, {}},
      {"a window length with a fraction", {{u"WINDOW_LENGTH", u"60.5"}}, {}},
      {"the longest window", {{u"WINDOW_LENGTH", u"100000"}}, With([](PlotOptions& o) {
         // The upper bound is inclusive: 100000 is kept, while 100001 above falls back to the
         // default.
         o.windowLength = 100000;
       })},
      {"a Y range the wrong way round", {{u"Y_MIN", u"5"}, {u"Y_MAX", u"1"}}, {}},
      {"half a Y range", {{u"Y_MIN", u"-5"}}, {}},
      {"a Y range that is no number", {{u"Y_MIN", u"nan"}, {u"Y_MAX", u"1"}}, {}},
      {"a Y range too large", {{u"Y_MIN", u"0"}, {u"Y_MAX", u"1e40"}}, {}},
      {"flags other than 0 and 1", {{u"OPEN", u"2"}, {u"AUTOSCALE", u"no"}}, {}},
      {"an axis we do not know", {{u"X_AXIS", u"TIME"}}, {}},
      {"empty names are no names", {{u"HIDDEN", u",a,,"}}, With([](PlotOptions& o) {
         // Splitting ",a,,\" at its commas gives one name and three empty pieces; only "a" may
         // remain.
         o.hidden = {u"a"};
       })},
  };
  for (const Case& c : cases) {
    // The two Y limits stand or fall together: with Y_MIN 5 and Y_MAX 1 neither is taken, and
    // Y_MIN -5 without a Y_MAX leaves the default range whole.
    EXPECT_EQ(settings::ReadPlotOptions(ReaderOf(c.keys)), c.expected) << c.name;
  }
}

TEST(PlotKeysTest, WrittenOnceChangedAndReadBack) {
  EXPECT_TRUE(settings::PlotWrites(PlotOptions{}, false).empty());
  // A file that holds the section follows the options back to the first state.
  const Keys back = KeysOf(settings::PlotWrites(PlotOptions{}, true));
  // at() throws when the key is missing, so this also checks that OPEN is written while it holds
  // its default.
  EXPECT_EQ(back.at(u"OPEN"), u"0");
  EXPECT_TRUE(settings::PlotStored(ReaderOf(back)));
  EXPECT_FALSE(settings::PlotStored(ReaderOf({})));

  const PlotOptions changed[] = {
      With([](PlotOptions& o) { o.open = true; }),
      With([](PlotOptions& o) { o.windowLength = 50; }),
      With([](PlotOptions& o) {
        // Neither -0.1 nor 3.3 has an exact binary form, so the text written must carry enough
        // digits to read back as an equal value.
        o.autoscale = false;
        o.yMin = -0.1;
        o.yMax = 3.3;
      }),
      With([](PlotOptions& o) { o.xAxis = plot::XAxis::kSeconds; }),
      With([](PlotOptions& o) {
        // The names share one comma-separated value, so this covers both the joining and a name
        // outside ASCII.
        o.hidden = {u"b", u"温度"};
      }),
  };
  for (const PlotOptions& options : changed) {
    // Passing false shows that one changed option is enough to have the section written where none
    // is stored yet. The 50 among these options is also the shortest window accepted, as 49 falls
    // back above.
    const Keys keys = KeysOf(settings::PlotWrites(options, false));
    EXPECT_FALSE(keys.empty());
    EXPECT_EQ(settings::ReadPlotOptions(ReaderOf(keys)), options);
  }
}

}  // namespace
