// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Telnet byte rules a serial-server client needs, without sockets: data
// with IAC (255) doubled, option commands (WILL, WONT, DO, DONT) and
// subnegotiations (IAC SB option ... IAC SE), taken apart as they arrive in
// pieces of any size, and the option answers a client gives (accept what it
// supports, refuse the rest, never answer a state it is already in).
#include <array>
#include <cstdint>
#include <vector>

namespace platform::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;

// Subnegotiation payloads longer than this are cut; the sequence is still
// read to its IAC SE.
inline constexpr std::size_t kMaxPayload = 64;

struct Event {
  enum class Kind { kOption, kSubnegotiation };
  Kind kind = Kind::kOption;
  std::uint8_t verb = 0;  // kWill, kWont, kDo or kDont for kOption
  std::uint8_t option = 0;
  std::vector<std::uint8_t> payload;  // kSubnegotiation: the bytes between option and IAC SE

  bool operator==(const Event&) const = default;
};

// Takes a received byte stream apart. State carries over between calls, so
// a sequence split across reads is read whole.
class Decoder {
 public:
  // Moves the data bytes of `bytes` to its front (IAC IAC as one 255) and
  // returns their count; commands and subnegotiations go to Events().
  int Decode(std::uint8_t* bytes, int size);
  // The events since the last call, in order.
  std::vector<Event> TakeEvents();

 private:
  enum class State { kData, kIac, kVerb, kSbOption, kSbData, kSbIac };
  void EndSubnegotiation();

  State m_state = State::kData;
  std::uint8_t m_verb = 0;
  Event m_sub;
  std::vector<Event> m_events;
};

// Appends `size` data bytes to `out` with every 255 doubled.
void AppendEscaped(std::vector<std::uint8_t>& out, const std::uint8_t* data, int size);
// IAC <verb> <option>.
void AppendOptionCommand(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option);
// IAC SB <option> <payload, 255 doubled> IAC SE.
void AppendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option,
                          const std::vector<std::uint8_t>& payload);

// Which options are on at each end, and the answers to the peer's requests.
class OptionTable {
 public:
  // Options this end performs when asked (DO) and lets the peer perform
  // (WILL).
  OptionTable(const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& theirs);

  // Asks for an option of ours (WILL) or of the peer's (DO); appends the
  // request to `out`.
  void RequestOurs(std::uint8_t option, std::vector<std::uint8_t>& out);
  void RequestTheirs(std::uint8_t option, std::vector<std::uint8_t>& out);
  // A WILL, WONT, DO or DONT from the peer: appends the answer, if any.
  void Receive(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out);

  bool OursOn(std::uint8_t option) const { return m_ours[option].on; }
  bool TheirsOn(std::uint8_t option) const { return m_theirs[option].on; }
  // The peer refused an option of ours that we asked for.
  bool OursRefused(std::uint8_t option) const { return m_ours[option].refused; }

 private:
  struct Side {
    bool supported = false;
    bool on = false;
    bool asked = false;  // our request is on its way: its answer needs none
    bool refused = false;
  };
  // One end's option changes: `enable` from the peer's verb; `accept` and
  // `refuse` are the verbs of our answer.
  static void Change(Side& side, bool enable, std::uint8_t accept, std::uint8_t refuse,
                     std::uint8_t option, std::vector<std::uint8_t>& out);

  std::array<Side, 256> m_ours{};
  std::array<Side, 256> m_theirs{};
};

}  // namespace platform::telnet
