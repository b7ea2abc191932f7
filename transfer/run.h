// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives a session over a link on the calling thread until it finishes.
// The next step goes out as soon as its input is read: there is no sleep
// between steps other than the session's own wait for input.
#include <functional>

#include "transfer/link.h"
#include "transfer/session.h"

namespace transfer {

struct RunResult {
  Outcome outcome = Outcome::kDone;
  std::string text;  // the session's text, or the link's when the port failed
};

// `onStep` (may be empty) is called on this thread after every step.
RunResult Run(Session& session, Link& link,
              const std::function<void(const Progress&)>& onStep = {});

}  // namespace transfer
