// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/log_writer.h"

#include "receive/log_header.h"

namespace receive {

// Builds the log form of each received batch and hands it to the write thread, which asks the sync
// thread for a sync after writing. Begin starts both threads before any WriteBatch, and Finish
// ends the writing first so that the sync can cover the last blocks.
int g_bLogWaitNewline = 1;

void ReceiveLogWriter::Begin(Callbacks callbacks, std::chrono::milliseconds syncInterval,
                             std::chrono::milliseconds stallBound) {
  // A write thread still running from an earlier log calls m_sync, so it is finished before m_sync
  // starts again.
  m_writes.Finish(LogSyncThread::kFinishBound);
  m_sync.Start(m_file.ThreadHandle(), callbacks.onFailure, std::move(callbacks.onGone),
               syncInterval);
  // Request is safe from the write thread: m_sync starts before it and
  // finishes after it, and a write thread left alone after a timeout no
  // longer calls back.
  m_writes.Start(m_file.ThreadHandle(),
                 {std::move(callbacks.onFailure), [this] { m_sync.Request(); }}, stallBound);
}

bool ReceiveLogWriter::WriteBatch(std::string_view received, std::string_view headerAnsi,
                                  const send::ClockValues& clock, int& lineSeq) {
  if (Failed()) return false;
  if (g_bLogWaitNewline) {
    const size_t firstLineFeed = received.find('\n');
    if (firstLineFeed == std::string_view::npos) return true;
    g_bLogWaitNewline = 0;
    // The line feed itself stays: "ab\ncd" leaves "\ncd", which is logged as the line feed, the
    // header, then "cd".
    received.remove_prefix(firstLineFeed);
  }
  m_block.clear();
  while (!received.empty()) {
    const size_t lineFeed = received.find('\n');
    if (lineFeed == std::string_view::npos) {
      m_block.append(received);
      break;
    }
    m_block.append(received.substr(0, lineFeed + 1));
    received.remove_prefix(lineFeed + 1);
    char header[kLogHeaderBufferSize];
    m_block.append(header, ExpandLogHeader(headerAnsi, clock, lineSeq, header));
  }
  if (m_block.empty()) return true;
  return m_writes.Write(m_block);
}

bool ReceiveLogWriter::Finish(std::chrono::milliseconds bound) {
  // Both results are stored before they are combined, so m_sync.Finish runs even when the writing
  // failed.
  const bool written = m_writes.Finish(bound) == LogWriteThread::Outcome::kWritten;
  const bool synced = m_sync.Finish(bound) == LogSyncThread::Outcome::kSynced;
  return written && synced;
}

platform::SystemError ReceiveLogWriter::Error() const {
  if (m_file.Error().Failed()) return m_file.Error();
  const platform::SystemError written = m_writes.Error();
  return written.Failed() ? written : m_sync.Error();
}

}  // namespace receive
