#include "receive/log_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using receive::ReceiveLogWriter;
using SyncPolicy = ReceiveLogWriter::SyncPolicy;

constexpr send::ClockValues kMarch5th2017{2017, 3, 5, 9, 4, 7};

// Keeps what reaches "the file": each write as one piece, and each sync as
// an empty piece. Writes or syncs fail once their count is used up.
class RecordingFile : public platform::CFile {
 public:
  bool Write(std::string_view bytes) override {
    if (writesLeft == 0) return false;
    --writesLeft;
    pieces.emplace_back(bytes);
    content.append(bytes);
    return true;
  }
  bool Sync() override {
    if (syncsLeft == 0) return false;
    --syncsLeft;
    pieces.emplace_back();
    ++syncs;
    return true;
  }

  int writesLeft = -1;  // -1: no limit
  int syncsLeft = -1;
  std::vector<std::string> pieces;
  std::string content;
  int syncs = 0;
};

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    receive::g_bLogWaitNewline = 1;
    writer.Begin();
  }
  bool Write(std::string_view bytes, std::string_view header = "") {
    return writer.WriteBatch(bytes, header, kMarch5th2017, lineSeq);
  }

  ReceiveLogWriter::Clock::time_point now{};
  RecordingFile file;
  ReceiveLogWriter writer{file, [this] { return now; }};
  int lineSeq = 0;
};

struct ContentCase {
  const char* name;
  std::string header;
  int lineSeqBefore;
  std::vector<std::string> batches;
  std::string expected;
  int lineSeqAfter;
};

void PrintTo(const ContentCase& c, std::ostream* os) {
  *os << c.name;
}

class LogContentTest : public LogWriterTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(LogContentTest, FileHoldsTheBytesFromTheFirstLineFeedWithHeaders) {
  const ContentCase& c = GetParam();
  lineSeq = c.lineSeqBefore;
  for (const std::string& batch : c.batches) ASSERT_TRUE(Write(batch, c.header));
  EXPECT_EQ(file.content, c.expected);
  EXPECT_EQ(lineSeq, c.lineSeqAfter);
}

const std::string kDateHeader = "2017-03-05 09:04:07 ";

INSTANTIATE_TEST_SUITE_P(
    Cases, LogContentTest,
    ::testing::Values(
        ContentCase{"DateHeaderAfterEveryLineFeed",
                    "%Y-%M-%D %h:%m:%s ",
                    0,
                    {"x\nab\r\ncd\r\n"},
                    "\n" + kDateHeader + "ab\r\n" + kDateHeader + "cd\r\n" + kDateHeader,
                    0},
        ContentCase{"WaitsAcrossBatchesForTheFirstLineFeed",
                    "[%C]",
                    0,
                    {"abc", "de\r", "\nfg\n"},
                    "\n[00000001]fg\n[00000002]",
                    2},
        ContentCase{"NoLineFeedLogsNothing", "[%C]", 0, {"abc", "def"}, "", 0},
        ContentCase{"LineNumberWrapsAfter99999999",
                    "[%C]",
                    99999998,
                    {"\n", "a\n", "b\n"},
                    "\n[99999999]a\n[00000000]b\n[00000001]",
                    1},
        ContentCase{"TwoNumbersPerHeader",
                    "%C%C",
                    0,
                    {"\nx\n"},
                    "\n0000000100000002x\n0000000300000004",
                    4},
        ContentCase{"EmptyHeaderLeavesTheBytesAlone",
                    "",
                    0,
                    {"skip\nline one\r\n", "line two"},
                    "\nline one\r\nline two",
                    0},
        ContentCase{"BytesOfEveryValueUnchanged",
                    "|",
                    0,
                    {std::string("\0\n\0\x7F\x80\xC4\xE3\xFF\r\n", 10)},
                    std::string("\n|\0\x7F\x80\xC4\xE3\xFF\r\n|", 11),
                    0},
        ContentCase{
            "HeaderWithoutLineNumberKeepsItStill", "%h:%m ", 5, {"\n\n"}, "\n09:04 \n09:04 ", 5}));

TEST_F(LogWriterTest, HandsEveryLineAndTheBatchEndToTheFile) {
  ASSERT_TRUE(Write("skipped\nab\ncd", "H"));
  ASSERT_TRUE(Write("ef"));
  EXPECT_EQ(file.pieces, (std::vector<std::string>{"\nH", "ab\nH", "cd", "ef"}));
}

TEST_F(LogWriterTest, SyncsAtALineFeedOnlyAfterTheInterval) {
  struct Step {
    std::chrono::milliseconds at;
    std::string batch;
    int syncsAfter;
  } const steps[] = {
      {0ms, "\na\n", 0},      // the interval starts when logging starts
      {99ms, "b\n", 0},       //
      {100ms, "c\nd\n", 1},   // one sync for both line feeds of the batch
      {150ms, "no line", 1},  // no line feed, no sync
      {199ms, "e\n", 1},      //
      {200ms, "f\n", 2},      //
      {5000ms, "g", 2},       // a long pause alone brings no sync
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.batch);
    now = ReceiveLogWriter::Clock::time_point(step.at);
    ASSERT_TRUE(Write(step.batch));
    EXPECT_EQ(file.syncs, step.syncsAfter);
  }
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(file.syncs, 3) << "stopping syncs";
  EXPECT_EQ(writer.SyncCount(), 3);
}

TEST_F(LogWriterTest, EveryLineFeedPolicySyncsAfterEachLine) {
  writer.SetSyncPolicy(SyncPolicy::kEveryLineFeed);
  ASSERT_TRUE(Write("\na\nb\nc", "H"));
  EXPECT_EQ(file.pieces, (std::vector<std::string>{"\nH", "", "a\nH", "", "b\nH", "", "c"}));
}

TEST_F(LogWriterTest, FailedWriteDropsTheRestUntilBegin) {
  file.writesLeft = 1;
  EXPECT_FALSE(Write("\na\nb\n"));
  EXPECT_EQ(file.content, "\n");
  EXPECT_TRUE(writer.Failed());
  file.writesLeft = -1;
  EXPECT_FALSE(Write("c\n")) << "later batches are dropped";
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(file.content, "\n");
  EXPECT_EQ(file.syncs, 0);

  writer.Begin();
  EXPECT_FALSE(writer.Failed());
  EXPECT_TRUE(Write("d\n"));
  EXPECT_EQ(file.content, "\nd\n");
}

TEST_F(LogWriterTest, FailedSyncFails) {
  file.syncsLeft = 0;
  writer.SetSyncPolicy(SyncPolicy::kEveryLineFeed);
  EXPECT_FALSE(Write("\na\nb\n"));
  EXPECT_EQ(file.content, "\n") << "nothing written after the failed sync";
  EXPECT_TRUE(writer.Failed());
}

TEST_F(LogWriterTest, FailedSyncAtTheStopIsReported) {
  ASSERT_TRUE(Write("\na"));
  file.syncsLeft = 0;
  EXPECT_FALSE(writer.Finish());
}

}  // namespace
