#include "receive/log_writer.h"

#include "receive/log_header.h"

namespace receive {

int g_bLogWaitNewline = 1;

void ReceiveLogWriter::Begin(std::function<void()> onSyncFailure,
                             std::chrono::milliseconds syncInterval) {
  m_bFailed = false;
  m_sync.Start(m_file.SyncHandle(), std::move(onSyncFailure), syncInterval);
}

bool ReceiveLogWriter::WriteBatch(std::string_view received, std::string_view headerAnsi,
                                  const send::ClockValues& clock, int& lineSeq) {
  if (Failed()) return false;
  if (g_bLogWaitNewline) {
    const size_t firstLineFeed = received.find('\n');
    if (firstLineFeed == std::string_view::npos) return true;
    g_bLogWaitNewline = 0;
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
  if (!m_file.Write(m_block)) {
    m_bFailed = true;
    return false;
  }
  m_sync.Request();
  return true;
}

bool ReceiveLogWriter::Finish(std::chrono::milliseconds bound) {
  const LogSyncThread::Outcome outcome = m_sync.Finish(bound);
  return !m_bFailed && outcome == LogSyncThread::Outcome::kSynced;
}

}  // namespace receive
