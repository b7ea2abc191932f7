// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/protocol/telnet_outbox.h"

#include <algorithm>

#include "platform/serial/protocol/telnet_codec.h"

namespace platform::telnet {

long Outbox::Offer(const std::uint8_t* bytes, std::size_t size, const Sink& sink) {
  std::size_t taken = 0;
  while (taken < size) {
    const long n = sink(bytes + taken, size - taken);
    if (n < 0) return -1;
    if (n == 0) break;
    taken += static_cast<std::size_t>(n);
  }
  return static_cast<long>(taken);
}

void Outbox::Owe(const std::uint8_t* bytes, std::size_t size) {
  if (!Owes()) {
    m_owed.clear();
    m_owedFrom = 0;
  }
  m_owed.insert(m_owed.end(), bytes, bytes + size);
}

bool Outbox::Flush(const Sink& sink) {
  if (!Owes()) return true;
  const long n = Offer(m_owed.data() + m_owedFrom, m_owed.size() - m_owedFrom, sink);
  if (n < 0) return false;
  m_owedFrom += static_cast<std::size_t>(n);
  if (!Owes()) {
    m_owed.clear();
    m_owedFrom = 0;
  }
  return true;
}

int Outbox::SendData(const std::uint8_t* data, int size, const Sink& sink) {
  if (size <= 0) return 0;
  if (!Flush(sink)) return -1;
  if (Owes()) return 0;
  // A chunk at a time: the caller comes back for the rest, and a large
  // write is not escaped again whole each time the socket drains a little.
  size = std::min(size, kChunk);
  if (!m_escape) {
    const long n = Offer(data, static_cast<std::size_t>(size), sink);
    return n < 0 ? -1 : static_cast<int>(n);
  }
  m_escaped.clear();
  AppendEscaped(m_escaped, data, size);
  const long n = Offer(m_escaped.data(), m_escaped.size(), sink);
  if (n < 0) return -1;
  // Walk the data bytes whose encoding the sink took; one cut inside a
  // doubled IAC owes the second IAC and counts as sent.
  const auto taken = static_cast<std::size_t>(n);
  std::size_t encoded = 0;
  int sent = 0;
  while (sent < size && encoded < taken) {
    const std::size_t unit = data[sent] == kIac ? 2 : 1;
    if (encoded + unit > taken) {
      Owe(&kIac, 1);
      encoded = taken;
    } else {
      encoded += unit;
    }
    ++sent;
  }
  return sent;
}

bool Outbox::SendCommand(const std::vector<std::uint8_t>& bytes, const Sink& sink) {
  if (bytes.empty()) return true;
  if (!Flush(sink)) return false;
  std::size_t taken = 0;
  if (!Owes()) {
    const long n = Offer(bytes.data(), bytes.size(), sink);
    if (n < 0) return false;
    taken = static_cast<std::size_t>(n);
  }
  Owe(bytes.data() + taken, bytes.size() - taken);
  return true;
}

}  // namespace platform::telnet
