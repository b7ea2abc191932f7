// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/log_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/testkit/file_calls_recorder.h"

namespace {

using namespace std::chrono_literals;
using receive::ReceiveLogWriter;

// Runs the receive log writer through two fixtures: one on recorded file calls, where a test can
// hold or fail a sync and read back what was written, and one on real files and pipes in a
// temporary folder. WriteBatch hands bytes over on the test's thread, and the log's own thread
// writes and syncs them. A test therefore waits for a counter or calls Finish before it looks at
// the result. A failure is told by callback and stays in Failed and Error until the next Begin.
constexpr send::ClockValues kMarch5th2017{2017, 3, 5, 9, 4, 7};

// The failure callback holds a pointer to this fixture and counts in syncFailures, which is
// destroyed before writer. TearDown must therefore finish the writer while the members still live.
class LogWriterTest : public ::testing::Test {
 protected:
  // The flag drops the bytes before the first line feed. It is a global that logging itself clears
  // at that line feed, so it has to be set again for each test.
  void SetUp() override {
    receive::g_bLogWaitNewline = 1;
    file.SetCalls(calls);
    ASSERT_TRUE(file.OpenForWriting("/dev/null"));
    Begin();
  }
  // A test left early by a failed ASSERT may still hold a sync. Letting it go first keeps Finish
  // from waiting on it.
  void TearDown() override {
    calls->HoldSyncs(false);
    writer.Finish();
  }
  // Tests call this again after SetUp to start over with another interval. With 0 ms a sync needs
  // no pause since the one before.
  void Begin(std::chrono::milliseconds syncInterval = 0ms) {
    receive::ReceiveLogWriter::Callbacks callbacks;
    callbacks.onFailure = [this] { ++syncFailures; };
    writer.Begin(std::move(callbacks), syncInterval);
  }
  // True means that the batch was taken over, not that it is in the file. The writer advances
  // lineSeq, so line numbers run on from batch to batch.
  bool Write(std::string_view bytes, std::string_view header = "") {
    return writer.WriteBatch(bytes, header, kMarch5th2017, lineSeq);
  }
  // Waits (at most 10 s) until the sync thread has told of `n` failures.
  bool WaitForSyncFailures(int n) {
    // The count must be exactly n: two failures told where one was expected give false. One that
    // comes later is not seen here, so tests compare the count again after Finish.
    for (int i = 0; i < 1000 && syncFailures < n; ++i) std::this_thread::sleep_for(10ms);
    return syncFailures == n;
  }
  std::string Content() { return calls->Content(); }

  std::shared_ptr<qvtest::FileCallsRecorder> calls = std::make_shared<qvtest::FileCallsRecorder>();
  platform::CFile file;
  ReceiveLogWriter writer{file};
  int lineSeq = 0;
  // Atomic because the log's thread adds to it while the test reads it.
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

// Takes the parameter through the interface class because LogWriterTest already derives from Test;
// TestWithParam would bring in a second Test base.
class LogContentTest : public LogWriterTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(LogContentTest, FileHoldsTheBytesFromTheFirstLineFeedWithHeaders) {
  const ContentCase& c = GetParam();
  lineSeq = c.lineSeqBefore;
  for (const std::string& batch : c.batches) ASSERT_TRUE(Write(batch, c.header));
  // Finish comes before the content is read, since the log's thread may still have batches to
  // write.
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(Content(), c.expected);
  EXPECT_EQ(lineSeq, c.lineSeqAfter);
}

// What kMarch5th2017 gives for the template of the first case below.
const std::string kDateHeader = "2017-03-05 09:04:07 ";

// A header follows each logged line feed, the last one too, so a log can end in a header with no
// line yet. A line feed split from its "\r" by a batch still starts the log: "de\r" is dropped and
// "\nfg\n" is kept. From 99999998 the three headers print 99999999, 0 and 1, which leaves lineSeq
// at 1. The case with zero bytes gives its lengths, 10 in and 11 out, because a plain literal
// would end at the first zero.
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

// A batch with its headers must arrive as a single write, not as one per line. "skipped\nab\ncd"
// becomes "\nHab\nHcd", and "ef" continues that line, so it gets no header.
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
    // The case before cleared this at its first line feed; without the reset the text before a
    // line feed would be logged as well.
    receive::g_bLogWaitNewline = 1;
    Begin();
    {
      // The log's thread appends to these records too, so they are touched under the recorder's
      // mutex.
      std::lock_guard<std::mutex> lock(calls->mutex);
      calls->pieces.clear();
    }
    // However the batches queue up for the log's thread, each is one write.
    for (const std::string& batch : c.batches) ASSERT_TRUE(Write(batch, "H"));
    EXPECT_TRUE(writer.Finish());
    // The records also hold an empty string for a sync, so the comparison uses the writes alone.
    EXPECT_EQ(calls->Writes(), c.writes);
  }
}

TEST_F(LogWriterTest, SyncsOnItsOwnThreadWhileBatchesGoOn) {
  calls->HoldSyncs(true);
  ASSERT_TRUE(Write("\na\n"));
  // The sync must have begun before the next batches are sent, or their writes could simply have
  // come ahead of it.
  ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsBegun == 1; }));
  // The sync does not return; the window's writes do at once, and the
  // thread writes them before the next sync.
  std::string expected = "\na\n";
  for (const char* batch : {"b\n", "c\n", "d"}) {
    ASSERT_TRUE(Write(batch));
    expected += batch;
    EXPECT_TRUE(calls->WaitFor([&] { return calls->content == expected; })) << batch;
  }
  {
    std::lock_guard<std::mutex> lock(calls->mutex);
    ASSERT_EQ(calls->syncThreads.size(), 1u);
    EXPECT_NE(calls->syncThreads[0], std::this_thread::get_id());
    // No sync has ended yet, so the three batches were written while the first one was still held.
    EXPECT_EQ(calls->syncsEnded, 0);
  }
  calls->HoldSyncs(false);
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(Content(), "\na\nb\nc\nd");
}

TEST_F(LogWriterTest, SyncsNoCloserThanTheIntervalAndWhenLoggingStops) {
  constexpr auto kInterval = 30ms;
  // Taken before Begin, so the measured time can only be longer than the writer's own first
  // interval.
  const auto begun = std::chrono::steady_clock::now();
  Begin(kInterval);
  // At least 200 ms of writing, which leaves room for several intervals of 30 ms.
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
  // recorder notes a sync a little after the thread took its time, and under
  // a sanitizer on a loaded machine that little can be a few milliseconds:
  // half the interval of slack still tells a sync per write (every 5 ms).
  for (size_t i = 1; i + 1 < starts.size(); ++i) {
    // The loop bound leaves out the last start, which belongs to the stop and may follow closely
    // on the one before.
    EXPECT_GE(starts[i] - starts[i - 1], kInterval / 2) << "sync " << i;
  }
  const auto spent = starts.back() - begun;
  // The division counts whole intervals: 210 ms spent gives 7, so 8 syncs are the most allowed.
  EXPECT_LE(static_cast<long long>(starts.size()), spent / kInterval + 1)
      << "no more syncs than intervals, and one at the stop";
  EXPECT_TRUE(calls->pieces.back().empty()) << "the stop's sync comes after the last write";
}

TEST_F(LogWriterTest, StopSyncsWhatWasWrittenLast) {
  Begin(1h);  // no sync comes before the stop
  ASSERT_TRUE(Write("skip\nlast"));
  ASSERT_TRUE(writer.Finish());
  std::lock_guard<std::mutex> lock(calls->mutex);
  // The empty piece is the sync, recorded after the write it covers.
  EXPECT_EQ(calls->pieces, (std::vector<std::string>{"\nlast", ""}));
}

TEST_F(LogWriterTest, FailedWriteIsToldOnceAndDropsTheRestUntilBegin) {
  // Zero makes the next write fail; -1 below lifts that again. The refusal of "c\n" then comes
  // from the failure the writer remembers, not from a new one.
  calls->writesLeft = 0;
  EXPECT_TRUE(Write("\na\nb\n")) << "handed over; the thread finds the failure";
  ASSERT_TRUE(WaitForSyncFailures(1));
  EXPECT_TRUE(writer.Failed());
  calls->writesLeft = -1;
  EXPECT_FALSE(Write("c\n")) << "later batches are dropped";
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(Content(), "");
  // After a failed write there is no sync, not even at the stop.
  EXPECT_EQ(calls->syncsBegun, 0);
  EXPECT_EQ(syncFailures, 1);
  EXPECT_STREQ(writer.Error().step, "write");
  EXPECT_EQ(writer.Error().err, ENOSPC);

  // Begin forgets the failure but leaves the line feed flag alone. The first batch had already
  // cleared it, so the "d" is logged although no line feed comes before it.
  Begin();
  EXPECT_FALSE(writer.Failed());
  EXPECT_TRUE(Write("d\n"));
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(Content(), "d\n");
}

TEST_F(LogWriterTest, FailedSyncIsToldOnceAndDropsLaterBatches) {
  calls->syncsLeft = 0;
  ASSERT_TRUE(Write("\na\n")) << "the write itself succeeds";
  // The recorder marks the sync as ended before the writer can react to its result, so the
  // callback needs a wait of its own.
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
  // Can be set after the write because, with an hour's interval, the first sync is the one made by
  // Finish.
  calls->syncsLeft = 0;
  EXPECT_FALSE(writer.Finish());
}

TEST_F(LogWriterTest, StopGivesUpOnADiskThatDoesNotAnswer) {
  calls->HoldSyncs(true);
  calls->syncsLeft = 0;  // and fails when it answers at last
  ASSERT_TRUE(Write("\na\n"));
  ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsBegun == 1; }));
  const auto stop = std::chrono::steady_clock::now();
  // The argument bounds the wait. The sync is still held when it runs out, so Finish returns false
  // and names the step that did not answer.
  EXPECT_FALSE(writer.Finish(50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - stop, 50ms) << "it waited for the sync first";
  EXPECT_STREQ(writer.Error().step, "fsync (no answer in time)");
  // The sync thread goes on alone; its late failure reaches no one.
  calls->HoldSyncs(false);
  ASSERT_TRUE(calls->WaitFor([&] { return calls->syncsEnded == 1; }));
  // Leaves a wrongly sent callback time to arrive before the count is checked.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(syncFailures, 0);
  EXPECT_EQ(calls->syncsBegun, 1);
}

TEST_F(LogWriterTest, FileThatIsNotOpenFailsAtTheStart) {
  file.Close();
  // Begin itself finds the closed file, so Failed is true before a batch is sent.
  Begin();
  EXPECT_TRUE(writer.Failed());
  EXPECT_FALSE(Write("\na\n"));
  EXPECT_FALSE(writer.Finish());
}

// Writes that do not return until released, as on a hung network mount.
class HangingWrites : public platform::FileCalls {
 public:
  // Waiting gives up the mutex, so the test can look at the flags and release the write meanwhile.
  // It then returns the full count, so to the caller it is a write that succeeded late.
  ssize_t Write(int, const void*, size_t count) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_hanging = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released; });
    return static_cast<ssize_t>(count);
  }
  // The flag stays set, so this also returns at once when the write began before the call. False
  // means that no write came within 10 s.
  bool WaitUntilHanging() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, 10s, [this] { return m_hanging; });
  }
  // Stays in force: later writes return without waiting.
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_hanging = false;
  bool m_released = false;
};

// A real file or pipe in a folder of its own, written through a writer of
// its own.
class LogFileTest : public ::testing::Test {
 protected:
  // Logs from the first byte on. The batches in the pipe and hung write tests hold no line feed
  // and would otherwise be dropped before they reach the file.
  void SetUp() override {
    receive::g_bLogWaitNewline = 0;
    // mkdtemp puts the chosen name in place of the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qv-log-writer-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // Ends the logging before its folder is removed.
    writer.Finish();
    std::filesystem::remove_all(dir);
  }
  // The stall bound is how long a write may go without an answer before it counts as failed; tests
  // shorten it. The two callbacks are counted apart, since a file that is gone does not stop the
  // logging.
  void Begin(std::chrono::milliseconds stallBound = receive::LogWriteThread::kStallBound) {
    receive::ReceiveLogWriter::Callbacks callbacks;
    callbacks.onFailure = [this] { ++failures; };
    callbacks.onGone = [this] { ++goneTold; };
    writer.Begin(std::move(callbacks), 0ms, stallBound);
  }
  bool Write(std::string_view bytes) {
    return writer.WriteBatch(bytes, "", kMarch5th2017, lineSeq);
  }
  // Asks for up to about 10 s and once more after the last sleep.
  static bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return done();
  }

  std::string dir;
  platform::CFile file;
  ReceiveLogWriter writer{file};
  int lineSeq = 0;
  std::atomic<int> failures{0};
  std::atomic<int> goneTold{0};
};

TEST_F(LogFileTest, PipeWhoseReaderStopsNeverHoldsTheCallerAndIsTold) {
  const std::string path = dir + "/fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opened before the writing end and without blocking: opening a FIFO to read would otherwise
  // wait for a writer. It stays open to the end, since a pipe with no reader gives a broken pipe
  // error instead of filling up.
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(file.OpenForWriting(path));
  Begin(200ms);
  // Four times what the pipe holds; the reader never reads.
  const int pipeBytes = fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(pipeBytes, 0);
  const std::string batch(4096, 'x');
  const auto begun = std::chrono::steady_clock::now();
  // The result of Write is ignored because the stall may be found at any point here. For a pipe of
  // 65536 bytes that makes at most 64 batches of 4096.
  for (int sent = 0; sent < 4 * pipeBytes && !writer.Failed(); sent += 4096) Write(batch);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s) << "the writes went to the thread";
  ASSERT_TRUE(Eventually([&] { return failures == 1; })) << "the stall is told";
  EXPECT_FALSE(Write(batch));
  const auto stop = std::chrono::steady_clock::now();
  EXPECT_FALSE(writer.Finish());
  EXPECT_LT(std::chrono::steady_clock::now() - stop, 1s) << "a stalled pipe is not waited for";
  EXPECT_STREQ(writer.Error().step, "write (no answer in time)");
  close(reader);
}

TEST_F(LogFileTest, WriteThatNeverReturnsIsFoundByTheNextBatch) {
  // A hung network mount: the write itself does not return, so the thread
  // cannot tell; the window's next batch finds it.
  auto calls = std::make_shared<HangingWrites>();
  file.SetCalls(calls);
  ASSERT_TRUE(file.OpenForWriting("/dev/null"));
  Begin(100ms);
  ASSERT_TRUE(Write("first"));
  // Sleeping before the write hangs would prove nothing; from here 150 ms is surely past the bound
  // of 100 ms.
  ASSERT_TRUE(calls->WaitUntilHanging());
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(Write("second"));
  EXPECT_TRUE(writer.Failed());
  const auto stop = std::chrono::steady_clock::now();
  EXPECT_FALSE(writer.Finish());
  EXPECT_LT(std::chrono::steady_clock::now() - stop, 1s) << "a stalled write is not waited for";
  EXPECT_STREQ(writer.Error().step, "write (no answer in time)");
  // The log's thread still waits inside Write and would stay there for good without this.
  calls->Release();
}

// Emptying keeps the same file under its name, so nothing is told. Deleting takes the name away,
// and renaming another file over it leaves the name to that one, while the writer still holds the
// first.
TEST_F(LogFileTest, FileDeletedOrReplacedIsToldOnceAndLoggingGoesOn) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> act;
    int told;
  } const cases[] = {
      {"left alone", [](const std::string&) {}, 0},
      {"emptied", [](const std::string& path) { std::filesystem::resize_file(path, 0); }, 0},
      {"deleted", [](const std::string& path) { std::filesystem::remove(path); }, 1},
      {"replaced",
       [](const std::string& path) {
         std::ofstream(path + ".new") << "other";
         std::filesystem::rename(path + ".new", path);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    goneTold = 0;
    const std::string path = dir + "/log.txt";
    ASSERT_TRUE(file.OpenForWriting(path));
    Begin();
    ASSERT_TRUE(Write("before\n"));
    // One batch is written and synced while the file is still in place, so what is told later
    // comes from the act.
    ASSERT_TRUE(Eventually([&] { return writer.SyncCount() >= 1; }));
    c.act(path);
    for (int i = 0; i < 5; ++i) {
      // Read before the write, so that its sync cannot be missed. Five rounds give a repeated
      // message time to show up in the count.
      const long long syncs = writer.SyncCount();
      ASSERT_TRUE(Write("after\n")) << "logging goes on";
      ASSERT_TRUE(Eventually([&] { return writer.SyncCount() > syncs; }));
    }
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(goneTold, c.told);
    file.Close();
    // Gives the next case a fresh file. After "deleted" there is none left, which remove answers
    // with false and no exception.
    std::filesystem::remove(path);
  }
}

}  // namespace
