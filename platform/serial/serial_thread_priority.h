// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scheduling and naming of the serial engine's worker threads.

namespace platform {

// Lowers the calling thread's priority a little below its creator's (two nice
// steps), so that the window thread wins when both want the CPU. Failure is
// ignored: the thread then runs at normal priority.
void LowerCurrentThreadPriority();

// Names the calling thread (at most 15 characters are kept), as top -H,
// a debugger and a profile show it.
void NameCurrentThread(const char* name);

}  // namespace platform
