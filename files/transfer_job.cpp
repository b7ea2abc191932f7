// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/transfer_job.h"

#include "platform/serial/serial_thread_priority.h"

namespace files {

TransferJob::TransferJob(FileEnds ends, std::unique_ptr<transfer::Session> session,
                         std::unique_ptr<transfer::Link> link, Report report)
    : m_ends(std::move(ends)),
      m_session(std::move(session)),
      m_link(std::move(link)),
      m_report(std::move(report)) {}

TransferJob::~TransferJob() {
  // Join alone would wait until the transfer ended by itself.
  Cancel();
  Join();
}

void TransferJob::Start() {
  // The thread uses `this`, which stays valid because the destructor joins before any member goes.
  m_thread = std::thread([this] { RunOnThread(); });
}

void TransferJob::Cancel() {
  // Does nothing before Start, after Join or once the run has ended.
  if (m_thread.joinable() && !m_finished) m_link->Interrupt();
}

void TransferJob::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void TransferJob::RunOnThread() {
  platform::NameCurrentThread("file transfer");
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // An hour back, so the first progress call passes the gap test and is reported at once.
  Clock::time_point lastReport = start - std::chrono::hours(1);
  constexpr auto kReportGap = std::chrono::milliseconds(1000 / kReportsPerSecond);
  auto seconds = [&](Clock::time_point at) {
    return std::chrono::duration<double>(at - start).count();
  };
  const transfer::RunResult result =
      transfer::Run(*m_session, *m_link, [&](const transfer::Progress& progress) {
        const Clock::time_point now = Clock::now();
        // With 10 reports a second the gap is 100 ms; progress inside it is dropped, and a later
        // report carries the newer state.
        if (now - lastReport < kReportGap) return;
        lastReport = now;
        m_report({progress, seconds(now), false, {}});
      });
  // Set before the last report, so whoever receives that report already finds Finished() true.
  m_finished = true;
  m_report({m_session->CurrentProgress(), seconds(Clock::now()), true, result});
}

}  // namespace files
