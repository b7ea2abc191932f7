// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why opening a serial port failed: the step, its errno or reason, and the
// one line that tells it on standard error and in the open-failure box.
#include <string>
#include <utility>

#include "platform/serial/line_settings.h"

namespace platform {

// The step of opening a device that failed.
enum class SerialOpenStep {
  kNone,           // nothing failed
  kLookup,         // the COM name maps to no device
  kOpen,           // open(): missing, no permission, a directory, or busy (another TIOCEXCL)
  kTerminalCheck,  // the path is not a terminal
  kLock,           // flock: another opening holds the advisory lock
  kExclusive,      // TIOCEXCL failed for another reason than not being supported
  // A port on another machine (see protocol/remote_port_url.h):
  kResolve,       // the host name cannot be looked up
  kConnect,       // the server cannot be reached, refuses, or does not answer in time
  kNegotiate,     // the server does not agree to COM-PORT-OPTION (RFC 2217)
  kLineSettings,  // the server does not take the line settings asked for
};

struct SerialOpenError {
  SerialOpenError() = default;
  SerialOpenError(SerialOpenStep failedStep, int errorNumber, std::string reason = {},
                  SerialSettingRefusal refused = {})
      : step(failedStep), err(errorNumber), detail(std::move(reason)), refusal(refused) {}

  SerialOpenStep step = SerialOpenStep::kNone;
  int err = 0;  // errno of the failing step; 0 for kNone and kLookup
  // The reason where no errno says it (a name lookup's or a server's); when
  // set it stands in place of strerror(err).
  std::string detail;
  SerialSettingRefusal refusal;  // kLineSettings

  bool Failed() const { return step != SerialOpenStep::kNone; }
};

// A short name of the step, e.g. "open" or "lock (flock)".
const char* SerialOpenStepName(SerialOpenStep step);
// One line without a newline, "<device>: <step>: <reason>", e.g.
// "/dev/ttyUSB0: open: Permission denied"; the reason is strerror(err), the
// error's detail, or for a refused setting what was asked and answered.
std::string DescribeSerialOpenError(const std::string& device, const SerialOpenError& error);
// Writes "cannot open serial device <DescribeSerialOpenError>" to standard
// error.
void ReportSerialOpenFailure(const std::string& device, const SerialOpenError& error);

}  // namespace platform
