// SPDX-License-Identifier: GPL-3.0-or-later
// Received bytes in any order and any batches: the text shown is the same
// whether the bytes come in one batch or split anywhere, since the held
// byte of a double-byte character outlives a batch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "receive/rx_text.h"

namespace {

std::u16string Show(const std::uint8_t* data, std::size_t size, bool hex) {
  std::u16string out;
  for (std::size_t i = 0; i < size; ++i) receive::AppendDisplayByte(data[i], hex, out);
  return out;
}

void Reset() {
  receive::g_bLeadBytePending = 0;
  receive::g_dbcsPair[0] = receive::g_dbcsPair[1] = receive::g_dbcsPair[2] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t split = data[0] % size;  // where the second batch starts
  const bool hex = (data[0] & 0x80) != 0;
  ++data;
  --size;
  Reset();
  const std::u16string whole = Show(data, size, hex);
  Reset();
  std::u16string parts = Show(data, split > size ? size : split, hex);
  parts += Show(data + (split > size ? size : split), size - (split > size ? size : split), hex);
  if (whole != parts) std::abort();
  if (hex && whole.size() != 3 * size) std::abort();
  if (!hex && whole.size() > size) std::abort();  // at most one unit per byte
  return 0;
}
