// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/line_control_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using settings::LineControlOptions;

using Keys = std::map<std::u16string, std::u16string>;  // keys of LINE_CONTROL

// The reader captures the map by reference, so the map must outlive it. Every call here uses the
// reader within the same full expression, which keeps even a temporary map alive long enough.
settings::ProfileReader ReaderOf(const Keys& keys) {
  return [&keys](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
    // Asking under another section gets the default even for a key the map holds, so a read from
    // the wrong section fails the cases that expect changed values.
    if (section != settings::kLineControlSection) return std::u16string(def);
    const auto found = keys.find(std::u16string(key));
    return found == keys.end() ? std::u16string(def) : found->second;
  };
}

// A plain function pointer takes only lambdas without captures, so each change has to spell out
// its values.
LineControlOptions With(void (*change)(LineControlOptions&)) {
  LineControlOptions options;
  change(options);
  return options;
}

// Each case feeds raw text through ReaderOf and compares the whole options struct, so a key that
// disturbs a setting other than its own fails too.
TEST(LineControlKeysTest, ValuesReadBackOrFallBackToTheFirstBehaviour) {
  struct Case {
    const char* name;
    Keys keys;
    LineControlOptions expected;
  };
  const LineControlOptions first;
  const Case cases[] = {
      {"no keys", {}, first},
      {"an ESP8266's boot rate and RTS/CTS",
       {{u"CUSTOM_BAUD", u"74880"}, {u"FLOW_CONTROL", u"1"}},
       With([](LineControlOptions& o) { o.customBaud = 74880, o.flowControl = 1; })},
      {"the slowest and fastest rates",
       {{u"CUSTOM_BAUD", u"12000000"}},
       With([](LineControlOptions& o) { o.customBaud = 12000000; })},
      {"a rate below 50 or above 12 000 000", {{u"CUSTOM_BAUD", u"49"}}, first},
      {"a rate past the range", {{u"CUSTOM_BAUD", u"12000001"}}, first},
      {"lines raised, kept at close, strip hidden",
       {{u"DTR", u"1"}, {u"RTS", u"1"}, {u"KEEP_LINES_ON_CLOSE", u"1"}, {u"SHOW_STRIP", u"0"}},
       With([](LineControlOptions& o) {
         o.dtr = o.rts = o.keepLinesOnClose = 1;
         o.stripShown = 0;
       })},
      {"a pulse of both lines released for 1 s and a 1 s break",
       {{u"PULSE_LINES", u"2"},
        {u"PULSE_ASSERTS", u"0"},
        {u"PULSE_MS", u"1000"},
        {u"BREAK_MS", u"1000"}},
       With([](LineControlOptions& o) {
         // PULSE_LINES 2 reads as kPulseBoth, the highest value accepted: the next case gives 3
         // and falls back.
         o.pulseLines = settings::kPulseBoth, o.pulseAsserts = 0, o.pulseMs = o.breakMs = 1000;
       })},
      {"values out of range",
       {{u"FLOW_CONTROL", u"3"},
        {u"DTR", u"2"},
        {u"PULSE_LINES", u"3"},
        {u"PULSE_MS", u"0"},
        {u"BREAK_MS", u"10001"}},
       first},
      {"no numbers", {{u"FLOW_CONTROL", u"rtscts"}, {u"PULSE_MS", u"-5"}}, first},
      {"more digits than a rate has", {{u"CUSTOM_BAUD", u"0000000074880"}}, first},
  };
  for (const Case& c : cases) {
    // Falling back does not depend on the number alone: 0000000074880 would be 74880, a rate
    // accepted above, yet its 13 digits are refused.
    EXPECT_EQ(settings::ReadLineControlOptions(ReaderOf(c.keys)), c.expected) << c.name;
  }
}

TEST(LineControlKeysTest, TheSectionIsWrittenOnlyOnceASettingChangedAndReadsBack) {
  // Default options with no section stored give no writes.
  EXPECT_TRUE(settings::LineControlWrites({}, false).empty());
  // A file that holds the section follows the settings back to the first ones.
  const LineControlOptions changed =
      With([](LineControlOptions& o) { o.customBaud = 250000, o.rts = 1, o.breakMs = 1000; });
  for (const LineControlOptions& options : {LineControlOptions{}, changed}) {
    // With true the section counts as stored, so even default options must be written; otherwise
    // values saved earlier would stay in the file and come back at the next read.
    const std::vector<settings::ProfileWrite> writes = settings::LineControlWrites(options, true);
    ASSERT_FALSE(writes.empty());
    Keys keys;
    for (const settings::ProfileWrite& write : writes) {
      EXPECT_EQ(write.section, settings::kLineControlSection);
      keys[write.key] = write.value;
    }
    // The writes go through the same reader as the cases above, so a key spelled differently by
    // the two sides would show here for the changed options.
    EXPECT_EQ(settings::ReadLineControlOptions(ReaderOf(keys)), options);
    EXPECT_TRUE(settings::LineControlStored(ReaderOf(keys)));
  }
  // Changed options write as many keys whether or not the section is stored; the flag matters only
  // for options still at their defaults.
  EXPECT_EQ(settings::LineControlWrites(changed, false).size(),
            settings::LineControlWrites(changed, true).size());
  EXPECT_FALSE(settings::LineControlStored(ReaderOf({})));
}

}  // namespace
