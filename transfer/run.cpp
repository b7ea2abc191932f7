// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/run.h"

namespace transfer {

RunResult Run(Session& session, Link& link, const std::function<void(const Progress&)>& onStep) {
  bool cancelled = false;
  // A cancel is given to the session once; a second interrupt (while the
  // goodbye goes out) is not a reason to stop saying it.
  auto cancel = [&](Session::Step& step) {
    if (cancelled) return false;
    cancelled = true;
    step = session.OnCancel();
    return true;
  };
  auto portFailed = [&] { return RunResult{Outcome::kPortFailed, link.ErrorText()}; };

  Session::Step step = session.Start();
  for (;;) {
    if (!step.out.empty()) {
      Link::Status written = link.Write(step.out);
      if (written == Link::Status::kInterrupted) {
        // What was cut short is the session's business: its goodbye (CAN
        // CAN) tells the far side the transfer is over whatever came before.
        if (cancel(step)) continue;
        written = link.Write(step.out);
      }
      if (written == Link::Status::kFailed) return portFailed();
    }
    if (onStep) onStep(session.CurrentProgress());
    if (step.finished) return {session.Result(), session.ResultText()};

    std::string input;
    switch (link.Read(input, Link::Clock::now() + step.wait)) {
      case Link::Status::kOk:
        step = session.OnInput(input);
        break;
      case Link::Status::kTimedOut:
        step = session.OnTimeout();
        break;
      case Link::Status::kInterrupted:
        if (!cancel(step)) step.out.clear();  // already cancelling: wait on
        break;
      case Link::Status::kFailed:
        return portFailed();
    }
  }
}

}  // namespace transfer
