// SPDX-License-Identifier: GPL-3.0-or-later
// Received bytes with terminal sequences in any state of repair: what is
// left is the same however the bytes are cut into batches, and it is made
// only of input bytes in their order (nothing is added or moved).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "receive/escape_remover.h"
#include "tests/fuzz/fuzz_split.h"

namespace {

bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::size_t> lengths = qvfuzz::TakeSplit(data, size);
  if (lengths.empty()) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  receive::EscapeRemover once;
  std::string whole;
  once.Remove(bytes, whole);

  receive::EscapeRemover inBatches;
  std::string pieces;
  qvfuzz::ForEachPiece(lengths, bytes.size(), [&](std::size_t from, std::size_t length) {
    inBatches.Remove(bytes.substr(from, length), pieces);
  });
  if (pieces != whole || inBatches.InSequence() != once.InSequence()) std::abort();
  if (!IsSubsequence(whole, bytes)) std::abort();
  return 0;
}
