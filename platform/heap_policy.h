// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the process's heap gives memory back to the system.

namespace platform {

// Blocks of 1 MiB and more get pages of their own, which go back to the
// system as soon as they are freed: the C library otherwise raises that
// bound after each large block it frees (up to 32 MiB), and a long-running
// window whose text buffers grow and move (a kept history of 100 000 lines)
// then keeps tens of MiB of freed blocks resident for good. Free memory at
// the top of the heap is handed back only beyond 64 MiB, as the library
// itself does once its bound has grown: under a flood the same smaller
// blocks are freed and taken again many times a second.
// Call it before any thread starts (first in main, before Qt): the C
// library's setting of these bounds is not thread-safe.
void ReturnLargeBlocksAtOnce();

}  // namespace platform
