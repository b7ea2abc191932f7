#pragma once
// Scheduling of the serial engine's worker threads.

namespace platform {

// Lowers the calling thread's priority a little below its creator's (two nice
// steps), so that the window thread wins when both want the CPU. Failure is
// ignored: the thread then runs at normal priority.
void LowerCurrentThreadPriority();

}  // namespace platform
