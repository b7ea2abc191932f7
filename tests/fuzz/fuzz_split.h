// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a fuzz target cuts its input into the reads a stream decoder sees. The
// fuzzer chooses: the input's first byte says how many piece lengths follow
// (1 to 8), each byte of them a length of 1 to 256; the lengths repeat until
// the rest of the input is used up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvfuzz {

// Takes the cut pattern off the front of the input; empty when the input is
// too short to hold one.
inline std::vector<std::size_t> TakeSplit(const std::uint8_t*& data, std::size_t& size) {
  if (size < 1) return {};
  const std::size_t count = 1 + data[0] % 8;
  if (size < 1 + count) return {};
  std::vector<std::size_t> lengths;
  for (std::size_t i = 1; i <= count; ++i) lengths.push_back(1 + std::size_t{data[i]});
  data += 1 + count;
  size -= 1 + count;
  return lengths;
}

// Calls piece(from, length) for consecutive pieces of [0, size).
template <typename Piece>
void ForEachPiece(const std::vector<std::size_t>& lengths, std::size_t size, Piece piece) {
  std::size_t from = 0;
  for (std::size_t i = 0; from < size; ++i) {
    const std::size_t length = std::min(lengths[i % lengths.size()], size - from);
    piece(from, length);
    from += length;
  }
}

}  // namespace qvfuzz
