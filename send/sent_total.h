// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sending page's running total of the bytes the engine queued for it.
#include <cstddef>
#include <cstdint>

namespace send {

// The total after `bytes` more: it wraps at 32 bits, as the counter the user
// sees does, instead of overflowing.
inline int AddToSentTotal(int total, std::size_t bytes) {
  return static_cast<int>(static_cast<std::uint32_t>(total) + static_cast<std::uint32_t>(bytes));
}

}  // namespace send
