#include "receive/log_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/testkit/file_calls_recorder.h"

namespace {

using namespace std::chrono_literals;
using receive::ReceiveLogWriter;

constexpr send::ClockValues kMarch5th2017{2017, 3, 5, 9, 4, 7};

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    receive::g_bLogWaitNewline = 1;
    file.SetCalls(calls);
    ASSERT_TRUE(file.OpenForWriting("/dev/null"));
    Begin();
  }
  void TearDown() override {
    calls->HoldSyncs(false);
    writer.Finish();
  }
  void Begin(std::chrono::milliseconds syncInterval = 0ms) {
    writer.Begin([this] { ++syncFailures; }, syncInterval);
  }
  bool Write(std::string_view bytes, std::string_view header = "") {
    return writer.WriteBatch(bytes, header, kMarch5th2017, lineSeq);
  }
  // Waits (at most 10 s) until the sync thread has told of `n` failures.
  bool WaitForSyncFailures(int n) {
    for (int i = 0; i < 1000 && syncFailures < n; ++i) std::this_thread::sleep_for(10ms);
    return syncFailures == n;
  }
  std::string Content() { return calls->Content(); }

  std::shared_ptr<qvtest::FileCallsRecorder> calls = std::make_shared<qvtest::FileCallsRecorder>();
  platform::CFile file;
  ReceiveLogWriter writer{file};
  int lineSeq = 0;
  std::atomic<int> syncFailures{0};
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
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(Content(), c.expected);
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

TEST_F(LogWriterTest, HandsEachBatchToTheFileInOneWrite) {
  struct Case {
    const char* name;
    std::vector<std::string> batches;
    std::vector<std::string> writes;
  } const cases[] = {
      {"lines and a part line", {"skipped\nab\ncd", "ef"}, {"\nHab\nHcd", "ef"}},
      {"many lines", {"\n1\n2\n3\n4\n5\n"}, {"\nH1\nH2\nH3\nH4\nH5\nH"}},
      {"nothing before the first line feed", {"abc", "de\nf"}, {"\nHf"}},
      {"a line feed alone", {"x\n", "\n"}, {"\nH", "\nH"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receive::g_bLogWaitNewline = 1;
    Begin();
    {
      std::lock_guard<std::mutex> lock(calls->mutex);
      calls->pieces.clear();
    }
    for (const std::string& batch : c.batches) ASSERT_TRUE(Write(batch, "H"));
    EXPECT_EQ(calls->Writes(), c.writes);
  }
}

TEST_F(LogWriterTest, SyncsOnItsOwnThreadWhileBatchesGoOn) {
  calls->HoldSyncs(true);
  ASSERT_TRUE(Write("\na\n"));
  ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsBegun == 1; }));
  // The sync does not return; the writes do, and reach the file at once.
  for (const char* batch : {"b\n", "c\n", "d"}) {
    ASSERT_TRUE(Write(batch));
    EXPECT_EQ(Content().substr(Content().size() - std::strlen(batch)), batch);
  }
  {
    std::lock_guard<std::mutex> lock(calls->mutex);
    ASSERT_EQ(calls->syncThreads.size(), 1u);
    EXPECT_NE(calls->syncThreads[0], std::this_thread::get_id());
    EXPECT_EQ(calls->syncsEnded, 0);
  }
  calls->HoldSyncs(false);
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(Content(), "\na\nb\nc\nd");
}

TEST_F(LogWriterTest, SyncsNoCloserThanTheIntervalAndWhenLoggingStops) {
  constexpr auto kInterval = 30ms;
  const auto begun = std::chrono::steady_clock::now();
  Begin(kInterval);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(Write("\nline\n"));
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(writer.Finish());
  std::lock_guard<std::mutex> lock(calls->mutex);
  const auto& starts = calls->syncStarts;
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(writer.SyncCount(), static_cast<long long>(starts.size()));
  EXPECT_GE(starts.front() - begun, kInterval) << "the interval starts when logging starts";
  // The last sync is the stop's, which does not wait for the interval. The
  // recorder notes a sync a little after the thread took its time, and that
  // little varies: a millisecond of slack, far below the interval.
  for (size_t i = 1; i + 1 < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], kInterval - 1ms) << "sync " << i;
  }
  EXPECT_TRUE(calls->pieces.back().empty()) << "the stop's sync comes after the last write";
}

TEST_F(LogWriterTest, StopSyncsWhatWasWrittenLast) {
  Begin(1h);  // no sync comes before the stop
  ASSERT_TRUE(Write("skip\nlast"));
  ASSERT_TRUE(writer.Finish());
  std::lock_guard<std::mutex> lock(calls->mutex);
  EXPECT_EQ(calls->pieces, (std::vector<std::string>{"\nlast", ""}));
}

TEST_F(LogWriterTest, FailedWriteDropsTheRestUntilBegin) {
  calls->writesLeft = 0;
  EXPECT_FALSE(Write("\na\nb\n"));
  EXPECT_TRUE(writer.Failed());
  calls->writesLeft = -1;
  EXPECT_FALSE(Write("c\n")) << "later batches are dropped";
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(Content(), "");
  EXPECT_EQ(calls->syncsBegun, 0);
  EXPECT_STREQ(writer.Error().step, "write");
  EXPECT_EQ(writer.Error().err, ENOSPC);

  Begin();
  EXPECT_FALSE(writer.Failed());
  EXPECT_TRUE(Write("d\n"));
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(Content(), "d\n");
}

TEST_F(LogWriterTest, FailedSyncIsToldOnceAndDropsLaterBatches) {
  calls->syncsLeft = 0;
  ASSERT_TRUE(Write("\na\n")) << "the write itself succeeds";
  ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsEnded == 1; }));
  ASSERT_TRUE(WaitForSyncFailures(1));
  EXPECT_TRUE(writer.Failed());
  EXPECT_FALSE(Write("b\n"));
  EXPECT_FALSE(Write("c\n"));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(Content(), "\na\n") << "nothing written after the failed sync";
  EXPECT_EQ(syncFailures, 1);
  EXPECT_EQ(calls->syncsBegun, 1) << "no sync after the failed one";
  EXPECT_STREQ(writer.Error().step, "fsync");
  EXPECT_EQ(writer.Error().err, EIO);
}

TEST_F(LogWriterTest, FailedSyncAtTheStopIsReported) {
  Begin(1h);
  ASSERT_TRUE(Write("\na"));
  calls->syncsLeft = 0;
  EXPECT_FALSE(writer.Finish());
}

TEST_F(LogWriterTest, StopGivesUpOnADiskThatDoesNotAnswer) {
  calls->HoldSyncs(true);
  calls->syncsLeft = 0;  // and fails when it answers at last
  ASSERT_TRUE(Write("\na\n"));
  ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsBegun == 1; }));
  const auto stop = std::chrono::steady_clock::now();
  EXPECT_FALSE(writer.Finish(50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - stop, 50ms) << "it waited for the sync first";
  EXPECT_STREQ(writer.Error().step, "fsync (no answer in time)");
  // The sync thread goes on alone; its late failure reaches no one.
  calls->HoldSyncs(false);
  ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsEnded == 1; }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(syncFailures, 0);
  EXPECT_EQ(calls->syncsBegun, 1);
}

TEST_F(LogWriterTest, FileThatIsNotOpenFailsAtTheStart) {
  file.Close();
  Begin();
  EXPECT_TRUE(writer.Failed());
  EXPECT_FALSE(Write("\na\n"));
  EXPECT_FALSE(writer.Finish());
}

}  // namespace
