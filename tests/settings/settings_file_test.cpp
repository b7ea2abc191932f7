// SPDX-License-Identifier: GPL-3.0-or-later
// Loading into plain values and saving from them: the order of reads and
// writes, the reading rules of each kind of key, a full round trip, and the
// file a save creates from nothing.
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace settings {

// Failures name the fields that differ.
void PrintTo(const SettingsValues& v, std::ostream* os) {
  const auto text = [](const std::u16string& t) {
    std::string out;
    for (const char16_t c : t) {
      if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
      } else {
        // A char16_t gives at most four hex digits, so the text takes seven bytes with its
        // terminator.
        char hex[12];
        std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
        out += hex;
      }
    }
    return '"' + out + '"';
  };
  *os << "{combos " << v.portIndex << ' ' << v.baudIndex << ' ' << v.dataBitsIndex << ' '
      << v.stopBitsIndex << ' ' << v.parityIndex << ", hexDisplay " << v.hexDisplay
      << ", logHeader " << text(v.logHeader) << " (" << v.logHeaderAnsi.size()
      << " bytes), logFileName " << text(v.logFileName) << ", period " << v.period << ", sendText "
      << text(v.sendText) << ", insertText " << text(v.insertText) << ", hexSend " << v.hexSend
      << ", curPage " << v.curPage << ", curTab " << v.curTab << ", store";
  // Each command prints as its index, its two flags and its text, so a failure tells which of them
  // differs.
  for (int k = 0; k < kStoreSize; ++k) {
    *os << ' ' << k << ':' << v.itemHex[k] << v.itemCrLf[k] << text(v.itemText[k]);
  }
  *os << ", dgus " << text(v.dgusHead) << ' ' << text(v.dgusIns) << ' ' << text(v.dgusAddr) << ' '
      << text(v.dgusContent) << ' ' << v.dgusDecValue << '}';
}

}  // namespace settings

namespace {

namespace fs = std::filesystem;
using settings::ProfileWrite;
using settings::SettingsValues;

using Key = std::pair<std::u16string, std::u16string>;  // section, key
using Values = std::map<Key, std::u16string>;

// Holds for 0 to 99: 7 gives "07" and 35 gives "35". From 100 on the first character would run
// past '9'.
std::u16string TwoDigits(int n) {
  return {static_cast<char16_t>(u'0' + n / 10), static_cast<char16_t>(u'0' + n % 10)};
}

// A reader over a map, which records every read with its default.
struct MapReader {
  Values values;
  // In call order, with the default the caller passed even where the map held a value.
  std::vector<std::pair<Key, std::u16string>> reads;

  // The returned reader points back at this object to record into it, so the object must stay in
  // place for as long as the reader is used.
  settings::ProfileReader Reader() {
    return [this](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
      const Key k{std::u16string(section), std::u16string(key)};
      reads.push_back({k, std::u16string(def)});
      const auto found = values.find(k);
      return found != values.end() ? found->second : std::u16string(def);
    };
  }
};

// The map reader is a local, which is enough because the values are complete when ReadSettings
// returns.
SettingsValues Read(Values values) {
  MapReader reader{std::move(values), {}};
  return settings::ReadSettings(reader.Reader());
}

// Read in binary so that comparisons see the exact line ends and encoding. A file that can't be
// opened gives an empty string.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsReadTest, ReadsEveryKeyOnceInTheLoadingOrderWithItsDefault) {
  MapReader reader;
  settings::ReadSettings(reader.Reader());
  // 15 keys before the store, 300 in it and 6 after it make 321. A wrong count stops the test
  // here, before the indexing below could run past the end.
  ASSERT_EQ(reader.reads.size(), 321u);

  const std::vector<std::pair<Key, std::u16string>> before = {
      {{u"COMCONFIG", u"COM_NUM"}, u"0"},
      {{u"COMCONFIG", u"COM_BAUDRATE"}, u"0"},
      {{u"COMCONFIG", u"COM_DATABITS"}, u"0"},
      {{u"COMCONFIG", u"COM_STOPBITS"}, u"0"},
      {{u"COMCONFIG", u"COM_PARITY"}, u"0"},
      {{u"COMRXCONFIG", u"COMRECV_HEXDISP"}, u"0"},
      {{u"LOGCONFIG", u"LOGHEADAPPEND"}, u""},
      {{u"LOGCONFIG", u"LOGFILENAME"}, u""},
      {{u"SINGLE_SEND_CONFIG", u"SENDPERIOD"}, u"0"},
      {{u"SINGLE_SEND_CONFIG", u"SENDCONTENT_NEWLINE"}, u"0"},
      {{u"SINGLE_SEND_CONFIG", u"SENDCONTENT"}, u""},
      {{u"SINGLE_SEND_CONFIG", u"HEX_SEND"}, u"0"},
      {{u"SINGLE_SEND_CONFIG", u"SENDINSERTDATA"}, u""},
      {{u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURPAGE"}, u"0"},
      {{u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURTABNUM"}, u"0"},
  };
  const std::vector<std::pair<Key, std::u16string>> after = {
      {{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_HEAD"}, u""},
      {{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_INS"}, u""},
      {{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_ADDR"}, u""},
      {{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_NEWLINE"}, u"0"},
      {{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_CONTENT"}, u""},
      {{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_CONTENT_DECVALUE"}, u"0"},
  };
  size_t n = 0;
  // The index moves on inside the comparison, so the number in a failure message counts from 1.
  for (const auto& expected : before) EXPECT_EQ(reader.reads[n++], expected) << "read " << n;
  // The store: three passes, each over pages 0-9 and places 0-9.
  const std::pair<std::u16string, std::u16string> groups[] = {
      {u"HEX_SEND_CHECK", u"0"}, {u"APPEND_NEWLINE", u"0"}, {u"SEND_CONTENT", u""}};
  // Read number 15 + 100 * pass + 10 * p + i, counted from 0, is the one expected.
  // HEX_SEND_CHECK05 of P03 is therefore reads[50] and APPEND_NEWLINE05 of P03 is reads[150].
  for (const auto& [prefix, def] : groups) {
    for (int p = 0; p < 10; ++p) {
      for (int i = 0; i < 10; ++i) {
        const std::pair<Key, std::u16string> expected{
            {u"MUL_SEND_CONFIG_P" + TwoDigits(p), prefix + TwoDigits(i)}, def};
        EXPECT_EQ(reader.reads[n++], expected) << "read " << n;
      }
    }
  }
  for (const auto& expected : after) EXPECT_EQ(reader.reads[n++], expected) << "read " << n;

  std::set<Key> distinct;
  for (const auto& read : reader.reads) distinct.insert(read.first);
  // 321 reads of 321 different keys leave no room for a repeat.
  EXPECT_EQ(distinct.size(), 321u) << "no key is read twice";
}

TEST(SettingsReadTest, AnEmptyFileGivesEveryKeysDefault) {
  // The defaults passed with the reads must convert to the same values a fresh SettingsValues has.
  EXPECT_EQ(Read({}), SettingsValues{});
}

// The check is a function because a case looks at just the fields its keys concern.
struct ReadCase {
  const char* name;
  Values file;
  std::function<void(const SettingsValues&)> check;
};

// The tab number is reduced modulo 3, so 5 gives 2 and 3 gives 0. C++ keeps the sign of a
// remainder, so -1 % 3 is -1, and negative results must end as 0. Line breaks at the end of a text
// live in a count key of their own and are appended on reading. The total is capped: "AT" with a
// count of 2000000000 stops at 2 + 2 * 4045 = 8092 characters.
TEST(SettingsReadTest, EachKindOfKeyReadsByItsRule) {
  // 200 characters take 400 bytes in CP936, well past the log header's field.
  const std::u16string zhong200(200, u'中');
  const ReadCase cases[] = {
      {"CURTABNUM 2 is the DGUS tab",
       {{{u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURTABNUM"}, u"2"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.curTab, 2); }},
      {"CURTABNUM 3, the help tab, comes back as 0",
       {{{u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURTABNUM"}, u"3"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.curTab, 0); }},
      {"CURTABNUM 5 is taken modulo 3",
       {{{u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURTABNUM"}, u"5"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.curTab, 2); }},
      {"a negative CURTABNUM is the first tab",
       {{{u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURTABNUM"}, u"-1"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.curTab, 0); }},
      {"the smallest CURTABNUM is the first tab",
       {{{u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURTABNUM"}, u"-2147483648"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.curTab, 0); }},
      {"HEX_SEND_CHECK05=7 in P03 sets command 35's hex flag to 1",
       {{{u"MUL_SEND_CONFIG_P03", u"HEX_SEND_CHECK05"}, u"7"}},
       [](const SettingsValues& v) {
         // P03 and place 05 make index 3 * 10 + 5 = 35. Going over the whole store also shows that
         // no other flag was touched.
         for (int k = 0; k < settings::kStoreSize; ++k) EXPECT_EQ(v.itemHex[k], k == 35) << k;
       }},
      {"a negative APPEND_NEWLINE is set",
       {{{u"MUL_SEND_CONFIG_P09", u"APPEND_NEWLINE09"}, u"-2"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.itemCrLf[99], 1); }},
      {"SEND_CONTENT lands in its command",
       {{{u"MUL_SEND_CONFIG_P07", u"SEND_CONTENT02"}, u"AT+RST"}},
       [](const SettingsValues& v) {
         // P07 and place 02 make index 72.
         EXPECT_EQ(v.itemText[72], u"AT+RST");
         // 27 is where the text would land if page and place were swapped.
         EXPECT_EQ(v.itemText[27], u"");
       }},
      {"HEX_SEND, COMRECV_HEXDISP and DECVALUE of 7 read as 1",
       {{{u"SINGLE_SEND_CONFIG", u"HEX_SEND"}, u"7"},
        {{u"COMRXCONFIG", u"COMRECV_HEXDISP"}, u"7"},
        {{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_CONTENT_DECVALUE"}, u"-1"}},
       [](const SettingsValues& v) {
         // Flags are normalised: whatever isn't zero becomes 1, negative values included.
         EXPECT_EQ(v.hexSend, 1);
         EXPECT_EQ(v.hexDisplay, 1);
         EXPECT_EQ(v.dgusDecValue, 1);
       }},
      {"combo indices and the page are taken as they are",
       {{{u"COMCONFIG", u"COM_NUM"}, u"300"},
        {{u"COMCONFIG", u"COM_PARITY"}, u"-1"},
        {{u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURPAGE"}, u"15"}},
       [](const SettingsValues& v) {
         // Reading does no range check on these, so code that uses them as an index can't take
         // them to be valid.
         EXPECT_EQ(v.portIndex, 300);
         EXPECT_EQ(v.parityIndex, -1);
         EXPECT_EQ(v.curPage, 15);
       }},
      {"a negative period is kept for the page to take as unsigned",
       {{{u"SINGLE_SEND_CONFIG", u"SENDPERIOD"}, u"-1"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.period, -1); }},
      {"numbers with trailing text",
       {{{u"COMCONFIG", u"COM_BAUDRATE"}, u"9 (9600)"}, {{u"COMCONFIG", u"COM_DATABITS"}, u"x1"}},
       [](const SettingsValues& v) {
         // The leading digits count and the text after them is dropped. A value that starts with
         // no digit, such as x1, gives 0.
         EXPECT_EQ(v.baudIndex, 9);
         EXPECT_EQ(v.dataBitsIndex, 0);
       }},
      {"SENDCONTENT AT with one line break",
       {{{u"SINGLE_SEND_CONFIG", u"SENDCONTENT"}, u"AT"},
        {{u"SINGLE_SEND_CONFIG", u"SENDCONTENT_NEWLINE"}, u"1"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.sendText, u"AT\r\n"); }},
      {"a DGUS content of one line and two line breaks",
       {{{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_CONTENT"}, u"1,2,3"},
        {{u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_NEWLINE"}, u"2"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.dgusContent, u"1,2,3\r\n\r\n"); }},
      {"a line-break count without a text",
       {{{u"SINGLE_SEND_CONFIG", u"SENDCONTENT_NEWLINE"}, u"1"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.sendText, u"\r\n"); }},
      {"a huge line-break count stays within the content limit",
       {{{u"SINGLE_SEND_CONFIG", u"SENDCONTENT"}, u"AT"},
        {{u"SINGLE_SEND_CONFIG", u"SENDCONTENT_NEWLINE"}, u"2000000000"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.sendText.size(), 8092u); }},
      {"LOGFILENAME with a character outside CP936",
       {{{u"LOGCONFIG", u"LOGFILENAME"}, u"/tmp/日志ก.txt"}},
       [](const SettingsValues& v) { EXPECT_EQ(v.logFileName, u"/tmp/日志?.txt"); }},
      {"LOGHEADAPPEND and its ANSI form",
       {{{u"LOGCONFIG", u"LOGHEADAPPEND"}, u"[%C] 时间ก "}},
       [](const SettingsValues& v) {
         // The character CP936 lacks becomes '?' in the wide text too, so both forms of the header
         // say the same.
         EXPECT_EQ(v.logHeader, u"[%C] 时间? ");
         // The two Chinese characters take two bytes each and the replacement takes one.
         EXPECT_EQ(v.logHeaderAnsi, "[%C] \xCA\xB1\xBC\xE4? ");
       }},
      {"a header longer than its field is cut on a character boundary",
       {{{u"LOGCONFIG", u"LOGHEADAPPEND"}, zhong200}},
       [](const SettingsValues& v) {
         // The field holds 255 bytes of text. 127 characters fill 254, and the byte left over
         // can't hold half of the next one, so it stays unused.
         EXPECT_EQ(v.logHeaderAnsi.size(), 254u) << "127 whole characters";
         // The wide form is cut at the same character as the ANSI form.
         EXPECT_EQ(v.logHeader, std::u16string(127, u'中'));
       }},
      {"a header that fills its field exactly",
       {{{u"LOGCONFIG", u"LOGHEADAPPEND"}, u"a" + zhong200}},
       [](const SettingsValues& v) {
         // The one-byte letter shifts the rest: 1 + 127 * 2 = 255, so nothing is left over.
         EXPECT_EQ(v.logHeaderAnsi.size(), 255u);
         EXPECT_EQ(v.logHeader, u"a" + std::u16string(127, u'中'));
       }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own map, so the keys it doesn't name read as their defaults.
    c.check(Read(c.file));
  }
}

// Every field with a value of its own, as a save could hold them.
SettingsValues EveryFieldSet() {
  // The log header and log file name stay at their defaults on purpose. A save writes no LOGCONFIG
  // key, so values given here would be missing after a reload and the round trips would fail.
  SettingsValues v;
  v.portIndex = 6;
  v.baudIndex = 15;
  v.dataBitsIndex = 3;
  v.stopBitsIndex = 2;
  v.parityIndex = 4;
  v.hexDisplay = 1;
  v.period = -1294967296;  // 3000000000 ms as an unsigned period
  // The two line breaks at the end must be split off into SENDCONTENT_NEWLINE=2 and put back on
  // loading.
  v.sendText = u"AT+发送\r\n\r\n";
  // The blank at the end would be lost from a bare value, so the save puts this one in quotes.
  v.insertText = u"%Y-%M-%D %h:%m:%s [%C] ";
  v.hexSend = 1;
  v.curPage = 7;
  v.curTab = 2;
  for (int k = 0; k < settings::kStoreSize; ++k) {
    // The two flags follow different patterns, so a mix-up of them shows. Command 35 has hex 0 (35
    // % 3 is 2) and line break 1 (35 is odd).
    v.itemHex[k] = k % 3 == 0;
    v.itemCrLf[k] = k % 2;
    v.itemText[k] = u"命令 " + TwoDigits(k);
  }
  // This text and the two after it begin with a blank or stand in quotes, which reading could take
  // for padding. They must come back whole.
  v.itemText[1] = u" blank first";
  v.itemText[2] = u"\"quoted\"";
  v.itemText[3] = u"'quoted'";
  v.dgusHead = u"5A A5";
  v.dgusIns = u"82";
  v.dgusAddr = u"10 00";
  v.dgusContent = u"100,200,300\r\n";
  v.dgusDecValue = 1;
  return v;
}

TEST(SettingsWriteTest, WritesEveryKeyButTheLogKeysOnceInTheSavingOrder) {
  const std::vector<ProfileWrite> writes = settings::SettingsWrites(EveryFieldSet());
  std::set<Key> distinct;
  for (const ProfileWrite& w : writes) {
    // The insert reports false for a section and key that were already seen.
    EXPECT_TRUE(distinct.insert({w.section, w.key}).second) << "written twice";
    // The two LOGCONFIG keys are read but not written, so a save makes 319 writes where a load
    // makes 321 reads.
    EXPECT_NE(w.section, u"LOGCONFIG");
  }
  // The order isn't that of loading: here SENDCONTENT comes before its line-break count, and
  // HEX_SEND comes last in its section.
  const std::vector<ProfileWrite> head = {
      {u"COMCONFIG", u"COM_NUM", u"6"},
      {u"COMCONFIG", u"COM_BAUDRATE", u"15"},
      {u"COMCONFIG", u"COM_DATABITS", u"3"},
      {u"COMCONFIG", u"COM_STOPBITS", u"2"},
      {u"COMCONFIG", u"COM_PARITY", u"4"},
      {u"COMRXCONFIG", u"COMRECV_HEXDISP", u"1"},
      {u"SINGLE_SEND_CONFIG", u"SENDPERIOD", u"-1294967296"},
      {u"SINGLE_SEND_CONFIG", u"SENDCONTENT", u"AT+发送"},
      {u"SINGLE_SEND_CONFIG", u"SENDCONTENT_NEWLINE", u"2"},
      {u"SINGLE_SEND_CONFIG", u"SENDINSERTDATA", u"\"%Y-%M-%D %h:%m:%s [%C] \""},
      {u"SINGLE_SEND_CONFIG", u"HEX_SEND", u"1"},
      {u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURPAGE", u"7"},
      {u"MUL_SEND_CONFIG", u"MUL_SEND_CONFIG_CURTABNUM", u"2"},
  };
  const std::vector<ProfileWrite> tail = {
      {u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_HEAD", u"5A A5"},
      {u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_INS", u"82"},
      {u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_ADDR", u"10 00"},
      {u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_CONTENT", u"100,200,300"},
      {u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_NEWLINE", u"1"},
      {u"DGUS_SEND_CONFIG", u"DGUS_SEND_CONFIG_CONTENT_DECVALUE", u"1"},
  };
  // 13 + 300 + 6 = 319. As with the reads, a wrong count has to stop the test before the indexing.
  ASSERT_EQ(writes.size(), head.size() + 300 + tail.size());
  size_t n = 0;
  for (const ProfileWrite& expected : head) EXPECT_EQ(writes[n++], expected) << "write " << n;
  // Command 35 (P03, place 05) in each of the three passes.
  EXPECT_EQ(writes[n + 35], (ProfileWrite{u"MUL_SEND_CONFIG_P03", u"HEX_SEND_CHECK05", u"0"}));
  // With the 13 writes of the head passed, this is writes[148].
  EXPECT_EQ(writes[n + 100 + 35],
            (ProfileWrite{u"MUL_SEND_CONFIG_P03", u"APPEND_NEWLINE05", u"1"}));
  EXPECT_EQ(writes[n + 200 + 35],
            (ProfileWrite{u"MUL_SEND_CONFIG_P03", u"SEND_CONTENT05", u"命令 35"}));
  for (int pass = 0; pass < 3; ++pass) {
    for (int k = 0; k < 100; ++k) {
      // All three passes go through the store in index order, ten commands to a section, so k / 10
      // is the page.
      EXPECT_EQ(writes[n + 100 * pass + k].section, u"MUL_SEND_CONFIG_P" + TwoDigits(k / 10));
    }
  }
  // The store was checked by offset, so the index has yet to move past it.
  n += 300;
  for (const ProfileWrite& expected : tail) EXPECT_EQ(writes[n++], expected) << "write " << n;
}

// Gives each test an empty folder of its own, so that a test decides itself whether the file
// exists before a save.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv_settings_XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so the pattern is a string that can be
    // changed, and it holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(SettingsFileTest, ASaveFromNothingLaysOutTheFileAsTheGoldenOne) {
  SettingsValues firstRun;
  firstRun.baudIndex = 3;  // the window's 9600 baud
  const fs::path path = folder_ / "Quilvan.ini";
  ASSERT_TRUE(settings::WriteSettingsFile(path.string(), firstRun));
  // Comparing bytes also covers the order of the sections, the line ends and the encoding. The
  // folder macro has to be defined by the build.
  EXPECT_EQ(FileBytes(path), FileBytes(fs::path(QV_SETTINGS_GOLDEN_DIR) / "first_run.ini"));
}

TEST_F(SettingsFileTest, WhatIsSavedLoadsBackTheSame) {
  const fs::path path = folder_ / "Quilvan.ini";
  ASSERT_TRUE(settings::WriteSettingsFile(path.string(), EveryFieldSet()));
  // Covers quoting, line-break counts and the negative period together, since EveryFieldSet holds
  // values of each kind.
  EXPECT_EQ(settings::ReadSettingsFile(path.string()), EveryFieldSet());
  // A second save of the same values changes no byte.
  const std::string first = FileBytes(path);
  // The first save made the file, while this one goes over a file that already holds the values,
  // where nothing may be added, moved or requoted.
  ASSERT_TRUE(settings::WriteSettingsFile(path.string(), EveryFieldSet()));
  EXPECT_EQ(FileBytes(path), first);
}

// A file as an editor may have saved it: the program's own layout in each
// encoding. Loading and saving it changes no byte; changing one field
// changes that field's line alone, in the file's own encoding.
TEST_F(SettingsFileTest, AFileKeepsItsEncodingThroughALoadAndASave) {
  // These values hold nothing beyond ASCII, so the saved bytes are the same in CP936 and UTF-8 and
  // give no hint of the encoding.
  SettingsValues ascii;
  ascii.sendText = u"AT+GMR\r\n";
  ascii.itemText[7] = u"reset";
  const struct {
    const char* name;
    SettingsValues values;
    std::string bom;
    std::string (*encode)(std::u16string_view);
  } cases[] = {
      {"CP936", EveryFieldSet(), "", &platform::EncodeAnsi},
      {"UTF-8 without BOM", EveryFieldSet(), "", &platform::EncodeUtf8},
      {"UTF-8 with BOM", EveryFieldSet(), "\xEF\xBB\xBF", &platform::EncodeUtf8},
      // New text beyond ASCII goes in as CP936, the program's own encoding.
      {"ASCII only", ascii, "", &platform::EncodeAnsi},
  };
  const fs::path path = folder_ / "Quilvan.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the save would keep the encoding the previous case left in the file.
    fs::remove(path);
    ASSERT_TRUE(settings::WriteSettingsFile(path.string(), c.values));
    // A file made from nothing is in CP936, so this decoding gives the plain text that the case
    // then stores in its own encoding.
    const std::u16string text = platform::DecodeAnsi(FileBytes(path));
    // The byte order mark is put in front as raw bytes and isn't part of the encoded text.
    const std::string stored = c.bom + c.encode(text);
    std::ofstream(path, std::ios::binary) << stored;

    const SettingsValues loaded = settings::ReadSettingsFile(path.string());
    EXPECT_EQ(loaded, c.values);
    ASSERT_TRUE(settings::WriteSettingsFile(path.string(), loaded));
    // The load must have noticed the encoding without losing a character, and the save must have
    // kept it, mark included.
    EXPECT_EQ(FileBytes(path), stored) << "saved unchanged";

    SettingsValues changed = loaded;
    changed.itemText[7] = u"新的命令";
    ASSERT_TRUE(settings::WriteSettingsFile(path.string(), changed));
    // Each page has a SEND_CONTENT07. The old value in the search text picks command 7: page P00
    // holds 命令 07, whereas P01 holds 命令 17.
    const std::u16string line = u"SEND_CONTENT07=" + c.values.itemText[7] + u"\r\n";
    std::u16string expected = text;
    expected.replace(expected.find(line), line.size(), u"SEND_CONTENT07=新的命令\r\n");
    // The expected file is built from the text and encoded afresh, so a stray change in another
    // line or a switch of encoding fails here.
    EXPECT_EQ(FileBytes(path), c.bom + c.encode(expected)) << "one line changed";
    // The new text must also load back, which for the ASCII file means that its first non-ASCII
    // bytes are taken as CP936.
    EXPECT_EQ(settings::ReadSettingsFile(path.string()), changed);
  }
}

// A value that reads the same as the one saved stays as stored, blanks
// around it included.
TEST_F(SettingsFileTest, AValueThatReadsTheSameIsNotRewritten) {
  SettingsValues values = EveryFieldSet();
  const fs::path path = folder_ / "Quilvan.ini";
  ASSERT_TRUE(settings::WriteSettingsFile(path.string(), values));
  std::string bytes = FileBytes(path);
  // This value ends in a blank and is therefore stored in quotes, so blanks put outside the quotes
  // are no part of it.
  const std::string key = "SENDINSERTDATA=";
  // The same value with blanks around it, which reading removes.
  const size_t at = bytes.find(key) + key.size();
  bytes.insert(at, "  ");
  // Searched for after the first insertion, which has moved the rest of the line two bytes on.
  const size_t end = bytes.find("\r\n", at);
  bytes.insert(end, " \t");
  std::ofstream(path, std::ios::binary) << bytes;
  // Saves what was just loaded, so the comparison is between equal values although the stored line
  // has a different spelling.
  ASSERT_TRUE(
      settings::WriteSettingsFile(path.string(), settings::ReadSettingsFile(path.string())));
  EXPECT_EQ(FileBytes(path), bytes);
}

TEST_F(SettingsFileTest, ASaveMakesTheMissingFolders) {
  // Two levels are missing, so making just the last folder wouldn't be enough.
  const fs::path path = folder_ / "config" / "quilvane" / "Quilvan.ini";
  ASSERT_TRUE(settings::WriteSettingsFile(path.string(), EveryFieldSet()));
  EXPECT_EQ(settings::ReadSettingsFile(path.string()), EveryFieldSet());
}

TEST_F(SettingsFileTest, ASaveWhereNoFolderCanBeMadeFails) {
  // A plain file with the folder's name blocks the path whatever rights the test runs with, which
  // a read-only folder wouldn't do for root.
  std::ofstream(folder_ / "quilvane") << "a file where the folder belongs";
  EXPECT_FALSE(settings::WriteSettingsFile((folder_ / "quilvane" / "Quilvan.ini").string(),
                                           EveryFieldSet()));
}

TEST_F(SettingsFileTest, AMissingFileReadsAsDefaults) {
  EXPECT_EQ(settings::ReadSettingsFile((folder_ / "Quilvan.ini").string()), SettingsValues{});
}

TEST_F(SettingsFileTest, AValueOf300CharactersComesBackAsItsFirst259) {
  // The letters run through the alphabet so that a cut at the wrong place or a shifted text shows.
  // The last one kept, at index 258, is 'y' (258 % 26 is 24).
  const std::u16string text300 = [] {
    std::u16string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    return text;
  }();
  SettingsValues values;
  values.insertText = text300;
  values.itemText[99] = text300;
  // The line break at the end is stored as a count under its own key, so it isn't among the
  // characters that are cut off.
  values.dgusContent = text300 + u"\r\n";
  const fs::path path = folder_ / "Quilvan.ini";
  ASSERT_TRUE(settings::WriteSettingsFile(path.string(), values));
  const SettingsValues read = settings::ReadSettingsFile(path.string());
  EXPECT_EQ(read.insertText, text300.substr(0, 259));
  EXPECT_EQ(read.itemText[99], text300.substr(0, 259));
  // The break is appended after the cut, which makes 259 + 2 = 261 characters.
  EXPECT_EQ(read.dgusContent, text300.substr(0, 259) + u"\r\n");
}

}  // namespace
