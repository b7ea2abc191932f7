// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/open_error.h"

#include <cstdio>
#include <cstring>

#include "platform/system_error.h"

namespace platform {

const char* SerialOpenStepName(SerialOpenStep step) {
  switch (step) {
    case SerialOpenStep::kNone:
      return "none";
    case SerialOpenStep::kLookup:
      return "COM name lookup";
    case SerialOpenStep::kOpen:
      return "open";
    case SerialOpenStep::kTerminalCheck:
      return "terminal check";
    case SerialOpenStep::kLock:
      return "lock (flock)";
    case SerialOpenStep::kExclusive:
      return "exclusive mode (TIOCEXCL)";
    case SerialOpenStep::kResolve:
      return "name lookup";
    case SerialOpenStep::kConnect:
      return "connect";
    case SerialOpenStep::kNegotiate:
      return "RFC 2217 negotiation";
    case SerialOpenStep::kLineSettings:
      return "line settings (RFC 2217)";
  }
  // Reached only by a value outside the enumeration. As the switch has no default, compilers can
  // warn when a new step lacks a name.
  return "unknown step";
}

std::string DescribeSerialOpenError(const std::string& device, const SerialOpenError& error) {
  std::string reason;
  // The order of these tests sets which reason wins: a failed COM name lookup has no errno, a
  // refused setting goes before any detail text, and errno is the last resort.
  if (error.step == SerialOpenStep::kLookup) {
    reason = "not mapped to a device";
  } else if (error.refusal.setting != SerialSetting::kNone) {
    const SerialSettingRefusal& r = error.refusal;
    // With a baud rate of 250000 asked and 115200 answered this reads "the server answered 115200
    // to baud rate 250000".
    reason = std::string("the server answered ") + SerialSettingValueText(r.setting, r.answered) +
             " to " + SerialSettingName(r.setting) + " " +
             SerialSettingValueText(r.setting, r.asked);
  } else if (!error.detail.empty()) {
    reason = error.detail;
  } else {
    // A host lookup that timed out lands here with ETIMEDOUT and an empty detail; one the resolver
    // rejected carries the resolver's text as its detail instead.
    reason = ErrnoText(error.err);
  }
  return device + ": " + SerialOpenStepName(error.step) + ": " + reason;
}

void ReportSerialOpenFailure(const std::string& device, const SerialOpenError& error) {
  std::fprintf(stderr, "cannot open serial device %s\n",
               DescribeSerialOpenError(device, error).c_str());
}

}  // namespace platform
