// SPDX-License-Identifier: GPL-3.0-or-later
// The file ends on disk: a source over a file, and the folder that takes
// received files without leaving it, overwriting unasked or leaving a
// short file under the real name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "transfer/file_source_disk.h"
#include "transfer/folder_sink.h"

namespace {

namespace fs = std::filesystem;
using transfer::DiskFileSource;
using transfer::FileSink;
using transfer::FolderSink;

// Gives each test a fresh root with the inbox one level below it. A file that climbs one level out
// of the inbox lands in the root, where the test can look for it and TearDown still removes it.
class TempFolder : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the string holds the
    // real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "qv-sink-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    m_inbox = m_root / "inbox";
    fs::create_directory(m_inbox);
  }
  void TearDown() override { fs::remove_all(m_root); }

  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static void Put(const fs::path& path, const std::string& data) {
    // The temporary stream is closed at the end of this statement, so the data is in the file
    // before Put returns.
    std::ofstream(path, std::ios::binary) << data;
  }
  std::vector<std::string> Listing(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, so the names are sorted to compare with a fixed list.
    // Every entry is listed, which makes a leftover ".partial" file fail the comparison.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_root;
  fs::path m_inbox;
};

// Both kinds of slash separate components, so "C:\dir\f.bin" keeps "f.bin". A trailing slash
// leaves an empty last component, which is refused: "dir/" does not fall back to "dir". A control
// character, 7F included, refuses the whole name instead of being removed from it.
TEST(FolderSinkNames, ADevicesNameKeepsItsLastComponentOrIsRefused) {
  struct Case {
    std::string sent;
    std::optional<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"report.txt", "report.txt"},
      {"中文 名.txt", "中文 名.txt"},
      {".hidden", ".hidden"},
      {"../x", "x"},
      {"../../etc/cron.d/evil", "evil"},
      {"/etc/passwd", "passwd"},
      {"a/b", "b"},
      {"C:\\dir\\f.bin", "f.bin"},
      {"", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"a/..", std::nullopt},
      {"dir/", std::nullopt},
      {"/", std::nullopt},
      {"bad\nname", std::nullopt},
      {"tab\tname", std::nullopt},
      {"esc\x1b[2J", std::nullopt},
      {"del\x7f", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderSink::SafeName(c.sent), c.kept) << c.sent;
  }
}

TEST_F(TempFolder, AFileComesWholeInsideTheFolderWhateverItsNameSays) {
  FolderSink sink(m_inbox.string());
  ASSERT_EQ(sink.Begin("../outside.txt", 5), FileSink::Begun::kWriting);
  // Until End(true) the data sits under the name with ".partial" added, so the real name never
  // shows a half-written file.
  EXPECT_EQ(Listing(m_inbox), std::vector<std::string>{"outside.txt.partial"});
  EXPECT_TRUE(sink.Write("hel"));
  EXPECT_TRUE(sink.Write("lo"));
  EXPECT_TRUE(sink.End(true));
  EXPECT_EQ(Listing(m_inbox), std::vector<std::string>{"outside.txt"});
  EXPECT_EQ(Slurp(m_inbox / "outside.txt"), "hello");
  // This is where "../outside.txt" would lead if it were resolved from the inbox.
  EXPECT_FALSE(fs::exists(m_root / "outside.txt"));
  EXPECT_EQ(sink.Saved(), std::vector<std::string>{"outside.txt"});
}

TEST_F(TempFolder, ATransferThatDoesNotEndWellLeavesNoFile) {
  {
    FolderSink sink(m_inbox.string());
    ASSERT_EQ(sink.Begin("a.bin", std::nullopt), FileSink::Begun::kWriting);
    sink.Write("part");
    // Discarding a file on request counts as success, and the same sink can then begin the next
    // one.
    EXPECT_TRUE(sink.End(false));
    ASSERT_EQ(sink.Begin("b.bin", std::nullopt), FileSink::Begun::kWriting);
    sink.Write("part");
  }  // b.bin is still open when the sink goes
  EXPECT_EQ(Listing(m_inbox), std::vector<std::string>{});
}

TEST_F(TempFolder, AnExistingFileIsReplacedOnlyWhenTheQuestionSaysSo) {
  struct Case {
    const char* name;
    bool ask;     // a question is given
    bool answer;  // what it says
    FileSink::Begun begun;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"no question", false, false, FileSink::Begun::kSkipped, "old"},
      {"asked, no", true, false, FileSink::Begun::kSkipped, "old"},
      {"asked, yes", true, true, FileSink::Begun::kWriting, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so that none depends on what the one before left behind.
    Put(m_inbox / "f.txt", "old");
    std::vector<std::string> asked;
    FolderSink::OverwriteQuestion question;
    if (c.ask) {
      question = [&](const std::string& name) {
        asked.push_back(name);
        return c.answer;
      };
    }
    // Without c.ask the question is an empty function, and the sink must then skip the existing
    // file as if the answer were no.
    FolderSink sink(m_inbox.string(), question);
    EXPECT_EQ(sink.Begin("dev/f.txt", 3), c.begun);
    if (c.begun == FileSink::Begun::kWriting) {
      sink.Write("new");
      EXPECT_TRUE(sink.End(true));
    }
    // The question is put once, with the reduced name: "f.txt" for "dev/f.txt".
    EXPECT_EQ(asked, c.ask ? std::vector<std::string>{"f.txt"} : std::vector<std::string>{});
    EXPECT_EQ(Slurp(m_inbox / "f.txt"), c.content);
    EXPECT_EQ(Listing(m_inbox), std::vector<std::string>{"f.txt"});
  }
}

TEST_F(TempFolder, ALinkInTheFolderIsReplacedNotFollowed) {
  Put(m_root / "target.txt", "keep");
  fs::create_symlink(m_root / "target.txt", m_inbox / "link");
  // This link sits where the data for "new" would first be written. Its target does not exist, so
  // writing through it would create made-through-link, which the last check looks for.
  fs::create_symlink(m_root / "made-through-link", m_inbox / "new.partial");
  FolderSink sink(m_inbox.string(), [](const std::string&) { return true; });
  ASSERT_EQ(sink.Begin("link", 4), FileSink::Begun::kWriting);
  sink.Write("data");
  EXPECT_TRUE(sink.End(true));
  // The link itself gives way to a regular file, so what it pointed to keeps its content.
  EXPECT_EQ(Slurp(m_root / "target.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(m_inbox / "link"));
  EXPECT_EQ(Slurp(m_inbox / "link"), "data");
  // A ".partial" that is a link is not written through either.
  EXPECT_EQ(sink.Begin("new", 1), FileSink::Begun::kFailed);
  EXPECT_FALSE(fs::exists(m_root / "made-through-link"));
}

TEST_F(TempFolder, RefusedNamesFoldersAndAMissingFolderFail) {
  fs::create_directory(m_inbox / "sub");
  // The question always says yes, so the refusal of "sub" comes from its being a folder and not
  // from a missing consent.
  FolderSink sink(m_inbox.string(), [](const std::string&) { return true; });
  EXPECT_EQ(sink.Begin("..", 1), FileSink::Begun::kFailed);
  EXPECT_EQ(sink.ErrorText(), "文件名不可用：..");
  EXPECT_EQ(sink.Begin("x\ny", 1), FileSink::Begun::kFailed);
  // The line break is shown as "?", which keeps the message on one line.
  EXPECT_EQ(sink.ErrorText(), "文件名不可用：x?y");
  EXPECT_EQ(sink.Begin("sub", 1), FileSink::Begun::kFailed);
  EXPECT_EQ(sink.ErrorText(), "已有同名文件夹：sub");

  // Constructing a sink on a missing folder reports nothing; the failure comes with Begin.
  FolderSink nowhere((m_root / "missing").string());
  EXPECT_EQ(nowhere.Begin("f", 1), FileSink::Begun::kFailed);
  EXPECT_NE(nowhere.ErrorText().find("无法打开文件夹"), std::string::npos);
}

TEST_F(TempFolder, ASourceReadsTheWholeFileAndNamesItWithoutFolders) {
  std::string data(5000, '\0');
  // Cut to a byte, i * 7 runs through all 256 values, as 7 and 256 share no factor, so zeros and
  // line ends are covered too.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  Put(m_inbox / "src.bin", data);
  // The first entry is the access time, left as it is by UTIME_OMIT; the second sets the
  // modification time.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (m_inbox / "src.bin").c_str(), times, 0), 0);

  std::string error;
  std::unique_ptr<DiskFileSource> source =
      DiskFileSource::Open((m_inbox / "src.bin").string(), error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(source->Name(), "src.bin");
  EXPECT_EQ(source->Size(), 5000U);
  EXPECT_EQ(source->ModifiedSeconds(), 1'700'000'000);
  std::string read;
  // At full size, four reads of 1024 and one of 904 make up the 5000 bytes. The reads left over
  // are past the end and must still return true and append nothing.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(source->Read(1024, read));
  EXPECT_TRUE(read == data);
}

TEST_F(TempFolder, ASourceThatCannotBeOpenedSaysWhy) {
  std::string error;
  EXPECT_EQ(DiskFileSource::Open((m_inbox / "none").string(), error), nullptr);
  EXPECT_NE(error.find("无法打开文件"), std::string::npos);
  // The folder exists, so it is refused for its type, with another text than the missing file
  // above.
  EXPECT_EQ(DiskFileSource::Open(m_inbox.string(), error), nullptr);
  EXPECT_NE(error.find("不是普通文件"), std::string::npos);
}

}  // namespace
