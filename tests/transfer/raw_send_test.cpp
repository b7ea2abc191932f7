// SPDX-License-Identifier: GPL-3.0-or-later
// The raw send's chunks, pauses, cancel and read errors, over a file in
// memory.
#include "transfer/raw_send.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using transfer::Outcome;
using transfer::RawSendOptions;
using transfer::RawSendSession;
using transfer::Session;
using namespace std::chrono_literals;
using Pause = RawSendOptions::Pause;

// A file in memory that can fail its read from a given offset on.
class MemorySource : public transfer::FileSource {
 public:
  // The default failAt can't be reached, because m_at stops at the size of the bytes, so a source
  // made without it reads to its end with no error.
  explicit MemorySource(std::string bytes, size_t failAt = std::string::npos)
      : m_bytes(std::move(bytes)), m_failAt(failAt) {}
  std::string Name() const override { return "data.bin"; }
  uint64_t Size() const override { return m_bytes.size(); }
  int64_t ModifiedSeconds() const override { return 0; }
  bool Read(size_t max, std::string& into) override {
    // The offset is checked where a read starts, not where it ends. A read that begins below
    // m_failAt still succeeds in full even if it crosses it.
    if (m_at >= m_failAt) return false;
    // At the end of the bytes n is 0, so the read succeeds and appends nothing. That is how end of
    // file differs from a read error here.
    const size_t n = std::min(max, m_bytes.size() - m_at);
    into.append(m_bytes, m_at, n);
    m_at += n;
    return true;
  }
  std::string ErrorText() const override { return "Input/output error"; }

 private:
  std::string m_bytes;
  size_t m_failAt;
  size_t m_at = 0;
};

// What one run of a session produced. chunks and waits have one entry per unfinished step, so
// index i names the same step in both.
struct Sent {
  std::vector<std::string> chunks;
  std::vector<std::chrono::milliseconds> waits;
  Outcome outcome;
  uint64_t progress;
  std::string text;
};

// Runs the session to its end as the loop would, every wait running out.
Sent SendAll(MemorySource& source, RawSendOptions options) {
  RawSendSession session(source, options);
  Sent sent;
  // The step that finishes the session ends the loop before it is recorded, so any output it
  // carried would not show up in chunks.
  for (Session::Step step = session.Start(); !step.finished; step = session.OnTimeout()) {
    sent.chunks.push_back(step.out);
    sent.waits.push_back(step.wait);
    if (sent.chunks.size() > 10000) break;  // a session that never ends
  }
  sent.outcome = session.Result();
  sent.progress = session.CurrentProgress().fileDone;
  sent.text = session.ResultText();
  return sent;
}

// The text is 13 bytes. Under kPerLine a chunk ends at a newline or at the size limit, whichever
// comes first: "cdefg\n" is longer than four, so it goes as "cdef" and "g\n", and a pause follows
// just the second of them.
TEST(RawSend, ChunksAndPausesFollowTheOptions) {
  const std::string text = "ab\ncdefg\n\nxyz";
  struct Case {
    const char* what;
    RawSendOptions options;
    std::vector<std::string> chunks;
    std::chrono::milliseconds pause;  // the wait after every chunk ending a line (or any chunk)
  } const cases[] = {
      {"chunks of four", {4, Pause::kNone, 0ms}, {"ab\nc", "defg", "\n\nxy", "z"}, 0ms},
      {"a chunk larger than the file", {100, Pause::kNone, 5ms}, {text}, 0ms},
      {"pause per line", {4, Pause::kPerLine, 7ms}, {"ab\n", "cdef", "g\n", "\n", "xyz"}, 7ms},
      {"pause per character",
       {4, Pause::kPerCharacter, 3ms},
       {"a", "b", "\n", "c", "d", "e", "f", "g", "\n", "\n", "x", "y", "z"},
       3ms},
      {"a pause of no length is none",
       {4, Pause::kPerLine, 0ms},
       {"ab\nc", "defg", "\n\nxy", "z"},
       0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(text);
    const Sent sent = SendAll(source, c.options);
    EXPECT_EQ(sent.chunks, c.chunks);
    EXPECT_EQ(sent.outcome, Outcome::kDone);
    EXPECT_EQ(sent.progress, text.size());
    for (size_t i = 0; i < sent.chunks.size(); ++i) {
      // The mode decides whether a wait is due, not the length alone: the case with kNone and 5ms
      // expects no wait. Under kPerLine the last chunk, "xyz", has no newline and so has no pause
      // either.
      const bool pausesHere = c.options.pause == Pause::kPerCharacter ||
                              (c.options.pause == Pause::kPerLine && sent.chunks[i].back() == '\n');
      EXPECT_EQ(sent.waits[i], pausesHere ? c.pause : 0ms) << "after chunk " << i;
    }
  }
}

TEST(RawSend, AnEmptyFileFinishesAtOnce) {
  MemorySource source("");
  RawSendSession session(source, {});
  const Session::Step step = session.Start();
  EXPECT_TRUE(step.finished);
  EXPECT_TRUE(step.out.empty());
  EXPECT_EQ(session.Result(), Outcome::kDone);
}

TEST(RawSend, InputFromTheDeviceDoesNotStopOrRepeatTheSend) {
  MemorySource source("0123456789");
  RawSendSession session(source, {4, Pause::kNone, 0ms});
  // Ten bytes in fours make 4, 4 and 2. Input and a timeout each move the send on by one chunk,
  // and the step after the last chunk is the one that finishes.
  EXPECT_EQ(session.Start().out, "0123");
  EXPECT_EQ(session.OnInput("OK\r\n").out, "4567");
  EXPECT_EQ(session.OnTimeout().out, "89");
  EXPECT_TRUE(session.OnInput("x").finished);
}

TEST(RawSend, CancelStopsAtOnceAndSaysSo) {
  MemorySource source(std::string(1000, 'a'));
  RawSendSession session(source, {100, Pause::kNone, 0ms});
  // Start sends the first 100 bytes and the timeout the next 100, which is why the progress after
  // the cancel is 200.
  session.Start();
  session.OnTimeout();
  const Session::Step cancelled = session.OnCancel();
  EXPECT_TRUE(cancelled.finished);
  EXPECT_TRUE(cancelled.out.empty()) << "a raw send has no goodbye";
  EXPECT_EQ(session.Result(), Outcome::kCancelled);
  EXPECT_EQ(session.CurrentProgress().fileDone, 200u);
  EXPECT_TRUE(session.OnTimeout().finished) << "nothing more after a cancel";
  EXPECT_EQ(session.ResultText(), "已取消");
}

TEST(RawSend, AReadErrorEndsTheSendWithTheFilesError) {
  // Reads of 100 begin at 0, 100 and 200 and succeed. The fourth begins at 300 and fails, so three
  // chunks and 300 bytes are on record.
  MemorySource source(std::string(1000, 'a'), 300);
  const Sent sent = SendAll(source, {100, Pause::kNone, 0ms});
  EXPECT_EQ(sent.chunks.size(), 3u);
  EXPECT_EQ(sent.outcome, Outcome::kFileFailed);
  EXPECT_EQ(sent.progress, 300u);
  EXPECT_EQ(sent.text, "读取文件失败：Input/output error");
}

TEST(RawSend, ChunkSizeFollowsTheRateWithinBounds) {
  // 230 lies between the bounds. The slow rate is raised to the floor of 16, and the fast one is
  // held at the ceiling of 1024.
  EXPECT_EQ(transfer::RawChunkBytesFor(115200), 230u);
  EXPECT_EQ(transfer::RawChunkBytesFor(300), 16u);
  EXPECT_EQ(transfer::RawChunkBytesFor(4000000), 1024u);
}

}  // namespace
