// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sending side of a Telnet stream over a non-blocking sink that may take
// only part of what it is offered. Data goes out with IAC doubled and
// commands go out as they are; either way a unit (a doubled IAC, a command)
// that the sink cut is owed, and what is owed goes out before anything else,
// so the peer never reads half a unit followed by something unrelated. No
// call ever waits: the caller waits for the sink to drain and calls again.
// Not locked: its owner serialises the calls.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::telnet {

class Outbox {
 public:
  // Offers bytes to the peer: returns how many it took (0 when it takes
  // none now), or -1 on a failure (errno says which).
  using Sink = std::function<long(const std::uint8_t* bytes, std::size_t size)>;

  static constexpr int kChunk = 16384;

  explicit Outbox(bool escapeData) : m_escape(escapeData) {}

  // Sends what is owed; false on a failure of the sink.
  bool Flush(const Sink& sink);
  // Sends data after what is owed, as much as the sink takes now and at
  // most kChunk bytes; a data byte counts as sent once its whole unit is in
  // the sink or owed. Returns the data bytes sent, -1 on a failure of the
  // sink.
  int SendData(const std::uint8_t* data, int size, const Sink& sink);
  // Sends a command (or several) whole: what the sink does not take now is
  // owed. False on a failure of the sink.
  bool SendCommand(const std::vector<std::uint8_t>& bytes, const Sink& sink);
  // Bytes that must still go out before anything else.
  bool Owes() const { return m_owedFrom < m_owed.size(); }

 private:
  // Offers `size` bytes; returns how many the sink took, -1 on a failure.
  static long Offer(const std::uint8_t* bytes, std::size_t size, const Sink& sink);
  void Owe(const std::uint8_t* bytes, std::size_t size);

  bool m_escape;
  std::vector<std::uint8_t> m_owed;
  std::size_t m_owedFrom = 0;  // m_owed's bytes before this one went out
  std::vector<std::uint8_t> m_escaped;
};

}  // namespace platform::telnet
