// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window as the serial engine sees it: something that lives on one thread
// (the window thread) and handles numbered messages there.
#include <cstdint>
#include <functional>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr unsigned WM_USER = 0x0400;

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;

  // Queues `task` to run later on the target's own thread; never blocks.
  // A task queued after the target is gone is dropped.
  virtual void PostTask(std::function<void()> task) = 0;

  // Runs the target's handler for `msg`; called on the target's own thread.
  virtual LRESULT HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) = 0;
};

}  // namespace platform
