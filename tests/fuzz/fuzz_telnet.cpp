// SPDX-License-Identifier: GPL-3.0-or-later
// Telnet bytes from a serial server: the data and the events are the same
// however the stream is cut into reads; no subnegotiation payload grows past
// the decoder's bound, however long the peer makes it; and data escaped for
// the wire, or a subnegotiation built for it, decodes back to what it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/serial/protocol/telnet_codec.h"
#include "tests/fuzz/fuzz_split.h"

namespace {

using platform::telnet::Decoder;
using platform::telnet::Event;

struct Decoded {
  std::vector<std::uint8_t> data;
  std::vector<Event> events;
};

Decoded DecodeInPieces(const std::vector<std::uint8_t>& bytes,
                       const std::vector<std::size_t>& lengths) {
  Decoder decoder;
  Decoded out;
  std::vector<std::uint8_t> read;
  qvfuzz::ForEachPiece(lengths, bytes.size(), [&](std::size_t from, std::size_t length) {
    read.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
    const int kept = decoder.Decode(read.data(), static_cast<int>(read.size()));
    if (kept < 0 || static_cast<std::size_t>(kept) > length) std::abort();
    out.data.insert(out.data.end(), read.begin(), read.begin() + kept);
    for (Event& event : decoder.TakeEvents()) out.events.push_back(std::move(event));
  });
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::size_t> lengths = qvfuzz::TakeSplit(data, size);
  if (lengths.empty()) return 0;
  const std::vector<std::uint8_t> bytes(data, data + size);

  const Decoded whole = DecodeInPieces(bytes, {bytes.size() + 1});
  const Decoded pieces = DecodeInPieces(bytes, lengths);
  if (pieces.data != whole.data || pieces.events != whole.events) std::abort();
  for (const Event& event : whole.events) {
    if (event.payload.size() > platform::telnet::kMaxPayload) std::abort();
    if (event.kind == Event::Kind::kOption && !event.payload.empty()) std::abort();
  }

  // The input as plain data: escaped, it decodes to itself and nothing else.
  std::vector<std::uint8_t> escaped;
  platform::telnet::AppendEscaped(escaped, bytes.data(), static_cast<int>(bytes.size()));
  const Decoded plain = DecodeInPieces(escaped, lengths);
  if (plain.data != bytes || !plain.events.empty()) std::abort();

  // The input as a subnegotiation's payload: one event, cut at the bound.
  std::vector<std::uint8_t> sub;
  const std::uint8_t option = bytes.empty() ? 0 : bytes[0];
  platform::telnet::AppendSubnegotiation(sub, option, bytes);
  const Decoded negotiated = DecodeInPieces(sub, lengths);
  if (!negotiated.data.empty() || negotiated.events.size() != 1) std::abort();
  const Event& event = negotiated.events[0];
  const std::size_t kept = std::min(bytes.size(), platform::telnet::kMaxPayload);
  if (event.kind != Event::Kind::kSubnegotiation || event.option != option ||
      event.payload != std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kept)) {
    std::abort();
  }
  return 0;
}
