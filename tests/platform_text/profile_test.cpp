// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/codepage.h"

namespace {

namespace fs = std::filesystem;
using platform::GetProfileString;
using platform::ProfileBatch;
using platform::SystemError;
using platform::WriteProfileString;

// Checks how settings are read from and written to an INI file, mostly by comparing raw bytes, so
// that encoding, line ends and untouched lines count too. Put lays down the file, Take returns its
// bytes, and Get reads one value through GetProfileString. WriteProfileString changes the file
// within the call, while a ProfileBatch gathers its writes and touches the disk at Commit. The
// tests share path_ inside a temporary folder, and FilesInFolder shows whether a save left
// anything extra there.
constexpr size_t kBuffer = 260;  // what the settings loader reads with

// A fresh folder per test, with helpers to put and take raw file bytes.
class ProfileFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv_profile_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = (folder_ / "Quilvan.ini").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Put(std::string_view bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  // A file that cannot be opened gives an empty string here, not a failure.
  std::string Take() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The default "dflt" is stored by no test, so getting it back means the key was not found, as
  // opposed to found with an empty value.
  std::u16string Get(std::u16string_view section, std::u16string_view key,
                     std::u16string_view def = u"dflt") const {
    return GetProfileString(section, key, def, kBuffer, path_);
  }
  // Counts the direct entries of the folder, links and subfolders included.
  size_t FilesInFolder() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
  std::string path_;
};

TEST_F(ProfileFileTest, MissingFileReadsAsDefault) {
  EXPECT_EQ(Get(u"COMCONFIG", u"COM_NUM", u"0"), u"0");
  EXPECT_EQ(Get(u"COMCONFIG", u"COM_NUM", u""), u"");
  EXPECT_FALSE(fs::exists(path_)) << "reading must not create the file";
}

TEST_F(ProfileFileTest, FindsValues) {
  // The input holds the awkward forms together: a key before any section, blanks and tabs around
  // names and values, a commented-out key, blanks inside a section header, and a section that
  // appears twice.
  Put("; settings\r\n"
      "stray=before any section\r\n"
      "[COMCONFIG]\r\n"
      "COM_NUM=3\r\n"
      "  com_baudrate  =  7  \r\n"
      "\tCOM_PARITY\t=\t2\t\r\n"
      "EMPTY=\r\n"
      "; COM_STOPBITS=9\r\n"
      "[ comrxconfig ]\r\n"
      "COMRECV_HEXDISP=1\r\n"
      "[COMCONFIG]\r\n"
      "COM_NUM=8\r\n"
      "COM_DATABITS=5\r\n");
  struct Case {
    std::u16string_view section, key, expected;
  };
  // COM_NUM must give 3 and not 8, because the first section of a name wins. COM_DATABITS stands
  // only in the second COMCONFIG, so it falls back to the default. EMPTY exists, so it gives an
  // empty string and not the default.
  const Case cases[] = {
      {u"COMCONFIG", u"COM_NUM", u"3"},
      {u"comconfig", u"com_num", u"3"},
      {u"ComConfig", u"COM_BAUDRATE", u"7"},
      {u"COMCONFIG", u"COM_PARITY", u"2"},
      {u"COMCONFIG", u"EMPTY", u""},
      {u"COMCONFIG", u"COM_STOPBITS", u"dflt"},  // only in a comment
      {u"COMRXCONFIG", u"COMRECV_HEXDISP", u"1"},
      {u"COMRXCONFIG", u"COM_NUM", u"dflt"},     // another section's key
      {u"COMCONFIG", u"COM_DATABITS", u"dflt"},  // a repeated section is not read
      {u"COMCONFIG", u"stray", u"dflt"},
      {u"LOGCONFIG", u"LOGFILENAME", u"dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << platform::EncodeUtf8(c.section) << "/" << platform::EncodeUtf8(c.key));
    EXPECT_EQ(Get(c.section, c.key), c.expected);
  }
}

TEST_F(ProfileFileTest, ReadsEveryEncodingAndLineEnd) {
  struct Case {
    const char* name;
    std::string_view bytes;
  };
  // The rows hold the same text, so the encoding must be told from the bytes alone: C8 D5 is no
  // valid UTF-8 sequence, which leaves CP936. The UTF-16 row needs its length spelled out because
  // of its NULs: 2 bytes of mark, 13 units for the header line and 20 for the key line, 68 bytes
  // in all.
  const Case cases[] = {
      {"CP936, CR LF", "[LOGCONFIG]\r\nLOGFILENAME=\xC8\xD5\xD6\xBE.txt\r\n"},
      {"CP936, LF", "[LOGCONFIG]\nLOGFILENAME=\xC8\xD5\xD6\xBE.txt\n"},
      {"CP936, no final line end", "[LOGCONFIG]\r\nLOGFILENAME=\xC8\xD5\xD6\xBE.txt"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF[LOGCONFIG]\r\nLOGFILENAME=\xE6\x97\xA5\xE5\xBF\x97.txt\r\n"},
      {"UTF-8 without BOM", "[LOGCONFIG]\r\nLOGFILENAME=\xE6\x97\xA5\xE5\xBF\x97.txt\r\n"},
      {"UTF-16LE with BOM",
       std::string_view("\xFF\xFE[\0L\0O\0G\0C\0O\0N\0F\0I\0G\0]\0\r\0\n\0"
                        "L\0O\0G\0F\0I\0L\0E\0N\0A\0M\0E\0=\0\xE5\x65\xD7\x5F.\0t\0x\0t\0\r\0\n\0",
                        2 + 2 * 13 + 2 * 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    Put(c.bytes);
    EXPECT_EQ(Get(u"LOGCONFIG", u"LOGFILENAME"), u"日志.txt");
  }
}

TEST_F(ProfileFileTest, DropsOnePairOfEnclosingQuotes) {
  struct Case {
    const char* stored;
    std::u16string_view read;
  };
  // Outer blanks go first, then one pair of equal quotes, and blanks inside the quotes stay. A
  // lone quote is no pair, and two different quotes do not match. The AT+CWJAP value ends in a
  // quote but does not begin with one, so it is kept whole.
  const Case cases[] = {
      {"\"[%C] \"", u"[%C] "},
      {"  \" both ends \"  ", u" both ends "},
      {"'single'", u"single"},
      {"\"\"", u""},
      {"\"\"quoted\"\"", u"\"quoted\""},
      {"\"unmatched'", u"\"unmatched'"},
      {"\"", u"\""},
      {"AT+CWJAP=\"ssid\",\"pwd\"", u"AT+CWJAP=\"ssid\",\"pwd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value stored as " << c.stored);
    Put(std::string("[S]\r\nK=") + c.stored + "\r\n");
    EXPECT_EQ(Get(u"S", u"K"), c.read);
  }
}

TEST_F(ProfileFileTest, CutsValuesToTheBuffer) {
  const std::u16string value(300, u'字');
  ASSERT_TRUE(WriteProfileString(u"S", u"K", value, path_));
  // The size counts a terminator, so 260 leaves room for 259 characters. They are counted as
  // UTF-16 units and not as stored bytes, of which this character takes two in CP936.
  EXPECT_EQ(GetProfileString(u"S", u"K", u"", 260, path_), value.substr(0, 259));
  // Size 1 has room for the terminator alone, and size 0 must not wrap around to a huge length.
  EXPECT_EQ(GetProfileString(u"S", u"K", u"", 1, path_), u"");
  EXPECT_EQ(GetProfileString(u"S", u"K", u"", 0, path_), u"");
  // The default is cut by the same rule: size 4 leaves 3 characters of "default".
  EXPECT_EQ(GetProfileString(u"S", u"none", u"default", 4, path_), u"def");
}

TEST_F(ProfileFileTest, FirstWriteCreatesTheFileWithCrLf) {
  ASSERT_TRUE(WriteProfileString(u"COMCONFIG", u"COM_NUM", u"2", path_));
  ASSERT_TRUE(WriteProfileString(u"COMCONFIG", u"COM_BAUDRATE", u"11", path_));
  // A file made from nothing is written in CP936 without a mark, so the two Chinese characters
  // become B4 AE and BF DA.
  ASSERT_TRUE(WriteProfileString(u"LOGCONFIG", u"LOGFILENAME", u"串口.log", path_));
  EXPECT_EQ(Take(),
            "[COMCONFIG]\r\nCOM_NUM=2\r\nCOM_BAUDRATE=11\r\n"
            "[LOGCONFIG]\r\nLOGFILENAME=\xB4\xAE\xBF\xDA.log\r\n");
  EXPECT_EQ(Get(u"LOGCONFIG", u"LOGFILENAME"), u"串口.log");
}

TEST_F(ProfileFileTest, WritesChangeOnlyTheirLine) {
  // The bytes FF FE here are neither at the start of the file nor valid UTF-8. They have to come
  // through four writes unchanged, which decoding and re-encoding the whole file could not
  // promise.
  const std::string before =
      "; kept comment \xFF\xFE odd bytes\r\n"
      "[COMCONFIG]\r\n"
      "  Com_Num = 1 ; old\r\n"
      "UNKNOWN_KEY=x\r\n"
      "\r\n"
      "[FUTURE]\n"  // a LF line among CR LF ones
      "A=1\r\n";
  Put(before);
  // Names match without regard to case, and the line keeps its own spelling and blanks up to the
  // equals sign. What follows the sign is replaced, the old "; old" included.
  ASSERT_TRUE(WriteProfileString(u"comconfig", u"COM_NUM", u"5", path_));
  // A new key goes after the last line of its section that is not blank, so it lands before the
  // empty line and not right above [FUTURE].
  ASSERT_TRUE(WriteProfileString(u"COMCONFIG", u"COM_PARITY", u"2", path_));
  // B=2 gets CR LF although the header of its own section ends in LF.
  ASSERT_TRUE(WriteProfileString(u"FUTURE", u"B", u"2", path_));
  ASSERT_TRUE(WriteProfileString(u"NEW", u"C", u"3", path_));
  EXPECT_EQ(Take(),
            "; kept comment \xFF\xFE odd bytes\r\n"
            "[COMCONFIG]\r\n"
            "  Com_Num =5\r\n"
            "UNKNOWN_KEY=x\r\n"
            "COM_PARITY=2\r\n"
            "\r\n"
            "[FUTURE]\n"
            "A=1\r\n"
            "B=2\r\n"
            "[NEW]\r\n"
            "C=3\r\n");
}

TEST_F(ProfileFileTest, AppendsAfterALastLineWithoutLineEnd) {
  Put("[S]\nA=1");
  // The missing line end has to be added before the new key, or the two would run together as
  // "A=1B=2".
  ASSERT_TRUE(WriteProfileString(u"S", u"B", u"2", path_));
  ASSERT_TRUE(WriteProfileString(u"T", u"C", u"3", path_));
  EXPECT_EQ(Take(), "[S]\nA=1\nB=2\n[T]\nC=3\n") << "new lines follow the file's own line end";
}

TEST_F(ProfileFileTest, StoresOnlyTheFirstLineOfAValue) {
  struct Case {
    std::u16string_view value;
    std::string_view stored;
  };
  // A CR or an LF alone ends the value as well. Were the rest stored, the next read would take it
  // for a line of its own.
  const Case cases[] = {
      {u"AT\r\n", "AT"}, {u"one\r\ntwo\r\n", "one"}, {u"a\nb", "a"}, {u"a\rb", "a"}, {u"\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value stored as '" << c.stored << "'");
    // The rounds write the same key in the same file, so each value replaces the one before and
    // the file stays at two lines.
    ASSERT_TRUE(WriteProfileString(u"SINGLE_SEND_CONFIG", u"SENDCONTENT", c.value, path_));
    EXPECT_EQ(Take(), "[SINGLE_SEND_CONFIG]\r\nSENDCONTENT=" + std::string(c.stored) + "\r\n");
  }
}

TEST_F(ProfileFileTest, CharactersOutsideCp936ComeBackAsQuestionMarks) {
  // The emoji is two UTF-16 units but must become a single question mark. The euro sign does exist
  // in CP936, as the one byte 80.
  ASSERT_TRUE(WriteProfileString(u"LOGCONFIG", u"LOGFILENAME", u"log\U0001F600€.txt", path_));
  EXPECT_EQ(Take(), "[LOGCONFIG]\r\nLOGFILENAME=log?\x80.txt\r\n");
  EXPECT_EQ(Get(u"LOGCONFIG", u"LOGFILENAME"), u"log?€.txt");
}

TEST_F(ProfileFileTest, KeepsTheEncodingOfAFile) {
  Put("\xEF\xBB\xBF[S]\r\nA=1\r\n");
  // The mark makes this file UTF-8, so the emoji that CP936 would lose is stored in full.
  ASSERT_TRUE(WriteProfileString(u"S", u"B", u"\U0001F600中", path_));
  EXPECT_EQ(Take(), "\xEF\xBB\xBF[S]\r\nA=1\r\nB=\xF0\x9F\x98\x80\xE4\xB8\xAD\r\n");

  // Without the mark, text beyond ASCII that is UTF-8 throughout keeps it so.
  Put("[S]\r\nA=\xE4\xB8\xAD\r\n");
  ASSERT_TRUE(WriteProfileString(u"S", u"B", u"文", path_));
  EXPECT_EQ(Take(), "[S]\r\nA=\xE4\xB8\xAD\r\nB=\xE6\x96\x87\r\n");

  // 12 bytes: 2 of mark and 5 units for the header line. The write adds another 5 units, K, =, the
  // character, CR and LF, which makes 22. U+4E2D is stored low byte first, as 2D 4E.
  Put(std::string_view("\xFF\xFE[\0S\0]\0\r\0\n\0", 12));
  ASSERT_TRUE(WriteProfileString(u"S", u"K", u"中", path_));
  EXPECT_EQ(Take(), std::string_view("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\x2D\x4E\r\0\n\0", 22));
  EXPECT_EQ(Get(u"S", u"K"), u"中");
}

// Found by fuzzing: a stray last byte shifted the lines written after it.
TEST_F(ProfileFileTest, AUtf16FileOfAnOddLengthTakesNewKeysReadably) {
  // 2 bytes of mark and 7 units make 16; the 17th byte is half a unit. Text put straight after it
  // would pair up wrongly from there on.
  Put(std::string_view("\xFF\xFE[\0S\0]\0\n\0K\0=\0v\0\x41", 17));
  ASSERT_TRUE(WriteProfileString(u"S", u"N", u"中文", path_));
  EXPECT_EQ(Get(u"S", u"N"), u"中文");
  // The half unit must not become part of the value before it, which has no line end to separate
  // them.
  EXPECT_EQ(Get(u"S", u"K"), u"v");
  EXPECT_EQ(Take().size() % 2, 0u);
}

TEST_F(ProfileFileTest, RefusesNamesThatCannotBeStored) {
  struct Case {
    std::u16string_view section, key;
  };
  // Such names would not be found again under the same name: blank ones, ones with a line break, a
  // section with a closing bracket, and keys that hold an equals sign or begin like a header or a
  // comment.
  const Case cases[] = {
      {u"", u"K"},   {u"S", u""},    {u"  ", u"K"},  {u"S\r\nX", u"K"}, {u"S", u"K\n"},
      {u"S]", u"K"}, {u"S", u"K=1"}, {u"S", u"[K]"}, {u"S", u";K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "[" << platform::EncodeUtf8(c.section) << "] " << platform::EncodeUtf8(c.key));
    EXPECT_FALSE(WriteProfileString(c.section, c.key, u"v", path_));
  }
  // The names are checked before the file is touched, so a refused write does not create it.
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ProfileFileTest, BatchWritesTheFileOnce) {
  Put("[COMCONFIG]\r\nCOM_NUM=1\r\n");
  ProfileBatch batch(path_);
  for (int page = 0; page < 10; ++page) {
    // Adding page to u'0' gives a single digit, which holds for the pages 0 to 9 used here.
    const std::u16string section = u"MUL_SEND_CONFIG_P0" + std::u16string(1, u'0' + page);
    ASSERT_TRUE(batch.Write(section, u"SEND_CONTENT00", section));
  }
  ASSERT_TRUE(batch.Write(u"COMCONFIG", u"COM_NUM", u"4"));
  EXPECT_EQ(Take(), "[COMCONFIG]\r\nCOM_NUM=1\r\n") << "nothing is written before Commit";
  ASSERT_TRUE(batch.Commit());
  EXPECT_EQ(Get(u"COMCONFIG", u"COM_NUM"), u"4");
  EXPECT_EQ(Get(u"MUL_SEND_CONFIG_P07", u"SEND_CONTENT00"), u"MUL_SEND_CONFIG_P07");
  EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left behind";
}

TEST_F(ProfileFileTest, FailedWritesReportFalse) {
  const std::string noFolder = (folder_ / "missing" / "Quilvan.ini").string();
  EXPECT_FALSE(WriteProfileString(u"S", u"K", u"v", noFolder));
  ProfileBatch toMissingFolder(noFolder);
  // Write only gathers the change, so it succeeds even for a folder that does not exist; the
  // failure shows at Commit.
  ASSERT_TRUE(toMissingFolder.Write(u"S", u"K", u"v"));
  SystemError error;
  EXPECT_FALSE(toMissingFolder.Commit(&error));
  EXPECT_STREQ(error.step, "mkstemp");
  EXPECT_EQ(error.err, ENOENT);

  // Now a directory stands where the file should be. Commit has to stop at reading it, before
  // anything could replace it.
  fs::create_directory(path_);
  ProfileBatch toDirectory(path_);
  ASSERT_TRUE(toDirectory.Write(u"S", u"K", u"v"));
  EXPECT_FALSE(toDirectory.Commit(&error));
  EXPECT_STREQ(error.step, "read (not a regular file)");
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(Get(u"S", u"K"), u"dflt");
}

// Writes that must fail and change nothing: into a file the user may not
// write (root included, who could replace it) and through a loop of links.
TEST_F(ProfileFileTest, RefusesProtectedFilesAndLoopsOfLinks) {
  const std::string before = "[S]\r\nK=old\r\n";
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and get the folder and
    // the path as arguments.
    void (*prepare)(const fs::path& folder, const std::string& path);
    const char* keptFile;  // where the content now is
    SystemError error;     // what the failed commit tells
  } const cases[] = {
      {"mode 0444",
       [](const fs::path&, const std::string& path) { chmod(path.c_str(), 0444); },
       "Quilvan.ini",
       {"access (no write permission bit)", EACCES}},
      {"a loop of links",
       [](const fs::path& folder, const std::string& path) {
         fs::rename(path, folder / "aside.ini");
         fs::create_symlink("loop.ini", path);
         fs::create_symlink("Quilvan.ini", folder / "loop.ini");
       },
       "aside.ini",
       {"readlink", ELOOP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is built anew because the case before leaves a read-only file or links in it, and
    // Put could not write through those.
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    Put(before);
    c.prepare(folder_, path_);
    // Counted after prepare, which changes the number: 1 entry for the read-only file, 3 for the
    // loop with its two links and the file moved aside.
    const size_t entries = FilesInFolder();
    EXPECT_FALSE(WriteProfileString(u"S", u"K", u"new", path_));
    ProfileBatch batch(path_);
    ASSERT_TRUE(batch.Write(u"S", u"K", u"new"));
    SystemError error;
    EXPECT_FALSE(batch.Commit(&error));
    EXPECT_STREQ(error.step, c.error.step);
    EXPECT_EQ(error.err, c.error.err);
    EXPECT_EQ(FilesInFolder(), entries) << "nothing made, nothing left";
    // Opened by the name in keptFile, since path_ may now lead into the loop and could not be
    // opened.
    std::ifstream kept(folder_ / c.keptFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), before);
  }
}

// A save that runs out of room half-way (here: a file-size limit, which binds
// root too) reports failure and leaves the previous file whole.
TEST_F(ProfileFileTest, FailedCommitLeavesTheOldFile) {
  const std::string before = "[COMCONFIG]\r\nCOM_NUM=1\r\n";
  Put(before);
  ProfileBatch batch(path_);
  ASSERT_TRUE(batch.Write(u"COMCONFIG", u"COM_NUM", u"2"));
  // The 250 characters push the new content well past the 64 bytes allowed below.
  ASSERT_TRUE(batch.Write(u"BIG", u"TEXT", std::u16string(250, u'x')));

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, so the process may raise it again without privileges. The
  // first 64 bytes can still be written; the write after them fails.
  small.rlim_cur = 64;
  struct sigaction ignore {
  }, previous{};
  // Passing the limit raises SIGXFSZ, which ends the process by default. Once it is ignored, the
  // write returns EFBIG instead.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  SystemError error;
  const bool committed = batch.Commit(&error);
  // Limit and signal go back before any EXPECT runs, since the limit holds for the whole process
  // and would also hit test output sent to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(committed);
  EXPECT_STREQ(error.step, "write");
  EXPECT_EQ(error.err, EFBIG);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(FilesInFolder(), 1u) << "the temporary file is removed";
}

}  // namespace
