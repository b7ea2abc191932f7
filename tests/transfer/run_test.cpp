// SPDX-License-Identifier: GPL-3.0-or-later
// The loop that drives a session over a link: what goes out, what the
// session is told, and how a cancel and a failing port end it.
#include "transfer/run.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using transfer::Link;
using transfer::Outcome;
using transfer::Session;
using namespace std::chrono_literals;

// A link whose reads and writes answer from a script and record the rest.
class ScriptedLink : public Link {
 public:
  // The result of one Read. The bytes are appended to the caller's buffer whatever the status is.
  struct Answer {
    Status status;
    std::string bytes;
  };
  // Used up from the front, one answer for each Read, so the order of the script is the order of
  // events the loop sees.
  std::deque<Answer> reads;
  std::deque<Status> writeAnswers;  // kOk once they run out
  std::vector<std::string> written;
  std::vector<std::chrono::milliseconds> waits;

  Status Write(std::string_view bytes) override {
    Status answer = Status::kOk;
    if (!writeAnswers.empty()) {
      answer = writeAnswers.front();
      writeAnswers.pop_front();
    }
    // A write that was interrupted or failed leaves no trace in written. A case can therefore tell
    // output that got through from output that was only attempted.
    if (answer == Status::kOk) written.emplace_back(bytes);
    return answer;
  }
  Status Read(std::string& into, Clock::time_point deadline) override {
    // Run passes a point in time, so the wait is worked back from the clock. A little of it has
    // already passed by then, hence the tolerance where the waits are checked.
    waits.push_back(std::chrono::round<std::chrono::milliseconds>(deadline - Clock::now()));
    if (reads.empty()) return Status::kFailed;  // a script that ran out is a fault
    Answer next = reads.front();
    reads.pop_front();
    into += next.bytes;
    return next.status;
  }
  void Interrupt() override {}
  std::string ErrorText() const override { return "the port went away"; }
};

// A session that notes what it is told and answers from a table keyed by it.
class EchoSession : public Session {
 public:
  std::vector<std::string> told;
  int cancels = 0;

  // The three values of a step are the bytes to write, the time to wait for an answer, and whether
  // the session is finished.
  Step Start() override { return Note("start", {"hello", 50ms, false}); }
  Step OnInput(std::string_view bytes) override {
    const std::string what = "in:" + std::string(bytes);
    if (bytes == "bye") return Note(what, {"ok", 0ms, true});
    return Note(what, {"got " + std::string(bytes), 50ms, false});
  }
  Step OnTimeout() override { return Note("timeout", {"again", 10ms, false}); }
  Step OnCancel() override {
    ++cancels;
    // Result() gives kDone until this is set, so a cancelled outcome proves that the loop went
    // through OnCancel.
    m_outcome = Outcome::kCancelled;
    return Note("cancel", {"\x18\x18", 0ms, true});
  }
  Outcome Result() const override { return m_outcome; }
  std::string ResultText() const override { return "result text"; }
  transfer::Progress CurrentProgress() const override {
    transfer::Progress p;
    // The number of events told so far stands in for progress, so each report shows which step it
    // was made after.
    p.fileDone = told.size();
    return p;
  }

 private:
  // Logs the event before the step is returned, so told already includes the current event when
  // the loop asks for progress.
  Step Note(std::string what, Step step) {
    told.push_back(std::move(what));
    return step;
  }
  Outcome m_outcome = Outcome::kDone;
};

TEST(TransferRun, WritesEachStepAndTellsTheSessionWhatCame) {
  ScriptedLink link;
  // Start writes "hello", then "a" brings "got a", the timeout brings "again", and "bye" brings
  // the finishing "ok".
  link.reads = {
      {Link::Status::kOk, "a"}, {Link::Status::kTimedOut, ""}, {Link::Status::kOk, "bye"}};
  EchoSession session;
  std::vector<uint64_t> steps;
  const auto result = transfer::Run(
      session, link, [&](const transfer::Progress& p) { steps.push_back(p.fileDone); });
  EXPECT_EQ(result.outcome, Outcome::kDone);
  EXPECT_EQ(result.text, "result text");
  EXPECT_EQ(session.told, (std::vector<std::string>{"start", "in:a", "timeout", "in:bye"}));
  EXPECT_EQ(link.written, (std::vector<std::string>{"hello", "got a", "again", "ok"}));
  EXPECT_EQ(steps, (std::vector<uint64_t>{1, 2, 3, 4})) << "progress after every step";
  // Four steps but three reads: the last step is finished, so its output is written and nothing is
  // waited for after it.
  ASSERT_EQ(link.waits.size(), 3u);
  EXPECT_NEAR(link.waits[0].count(), 50, 5) << "the wait is the step's own";
  // The third read follows the "again" step, whose wait is 10ms and not the 50ms of the steps
  // before it.
  EXPECT_NEAR(link.waits[2].count(), 10, 5);
}

TEST(TransferRun, CancelAndFailureEndTheRun) {
  struct Case {
    const char* name;
    std::deque<ScriptedLink::Answer> reads;
    std::deque<Link::Status> writeAnswers;
    Outcome outcome;
    std::vector<std::string> written;
    int cancels;
  };
  const std::vector<Case> cases = {
      {"cancel while waiting for input",
       {{Link::Status::kInterrupted, ""}},
       {},
       Outcome::kCancelled,
       {"hello", "\x18\x18"},
       1},
      {"cancel while a step is written: the goodbye still goes",
       {},
       {Link::Status::kInterrupted},
       Outcome::kCancelled,
       {"\x18\x18"},
       1},
      {"a second interrupt while the goodbye goes is not a second cancel",
       {},
       {Link::Status::kInterrupted, Link::Status::kInterrupted},
       Outcome::kCancelled,
       {"\x18\x18"},
       1},
      {"the port fails while waiting",
       {{Link::Status::kFailed, ""}},
       {},
       Outcome::kPortFailed,
       {"hello"},
       0},
      {"the port fails while writing", {}, {Link::Status::kFailed}, Outcome::kPortFailed, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLink link;
    // Where reads is empty, a read would get kFailed from the link. The interrupted writes must
    // therefore end as cancelled without the loop going back to read.
    link.reads = c.reads;
    link.writeAnswers = c.writeAnswers;
    EchoSession session;
    const auto result = transfer::Run(session, link);
    EXPECT_EQ(result.outcome, c.outcome);
    // After a port failure the text has to be the link's error, not the session's own "result
    // text".
    if (c.outcome == Outcome::kPortFailed) {
      EXPECT_EQ(result.text, "the port went away");
    }
    EXPECT_EQ(link.written, c.written);
    // A failing port must not be passed on as a cancel: the count stays 0 there, and no goodbye is
    // written to a port that is gone.
    EXPECT_EQ(session.cancels, c.cancels);
  }
}

}  // namespace
