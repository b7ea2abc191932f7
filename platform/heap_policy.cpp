// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/heap_policy.h"

#include <malloc.h>

namespace platform {

void ReturnLargeBlocksAtOnce() {
  constexpr int kOwnPagesFrom = 1024 * 1024;
  constexpr int kKeptFreeAtTop = 64 * 1024 * 1024;
  // Setting the bounds also stops the library from moving them. mallopt is
  // not thread-safe: this runs first in main, before any thread exists.
  mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);   // NOLINT(concurrency-mt-unsafe)
  mallopt(M_TRIM_THRESHOLD, kKeptFreeAtTop);  // NOLINT(concurrency-mt-unsafe)
}

}  // namespace platform
