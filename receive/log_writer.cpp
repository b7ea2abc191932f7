#include "receive/log_writer.h"

#include "receive/log_header.h"

namespace receive {

int g_bLogWaitNewline = 1;

ReceiveLogWriter::ReceiveLogWriter(platform::CFile& file, std::function<Clock::time_point()> now)
    : m_file(file), m_now(std::move(now)) {}

void ReceiveLogWriter::Begin() {
  m_bFailed = false;
  m_block.clear();
  m_lastSync = m_now();
}

bool ReceiveLogWriter::WriteBatch(std::string_view received, std::string_view headerAnsi,
                                  const send::ClockValues& clock, int& lineSeq) {
  if (m_bFailed) return false;
  if (g_bLogWaitNewline) {
    const size_t firstLineFeed = received.find('\n');
    if (firstLineFeed == std::string_view::npos) return true;
    g_bLogWaitNewline = 0;
    received.remove_prefix(firstLineFeed);
  }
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
    if (!Hand()) return false;
    const bool due =
        m_syncPolicy == SyncPolicy::kEveryLineFeed || m_now() - m_lastSync >= kSyncInterval;
    if (due && !SyncNow()) return false;
  }
  return Hand();
}

bool ReceiveLogWriter::Finish() {
  if (m_bFailed) return false;
  return Hand() && SyncNow();
}

bool ReceiveLogWriter::Hand() {
  if (m_block.empty()) return true;
  const bool written = m_file.Write(m_block);
  m_block.clear();
  if (!written) m_bFailed = true;
  return written;
}

bool ReceiveLogWriter::SyncNow() {
  ++m_nSyncs;
  m_lastSync = m_now();
  if (!m_file.Sync()) m_bFailed = true;
  return !m_bFailed;
}

}  // namespace receive
