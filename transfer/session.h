// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file transfer as pure rules: a session is told what the port brought,
// that its wait ran out, or that the user cancelled, and answers with the
// bytes to write and how long to wait for the next input. It keeps no
// threads, clocks or descriptors, so each protocol is tested byte for byte;
// transfer::Run (run.h) drives one over a Link (link.h).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace transfer {

enum class Outcome {
  kDone,           // every file went (or came) whole
  kCancelled,      // the user cancelled
  kPeerCancelled,  // the far side sent CAN CAN
  kTooManyErrors,  // a block was refused or timed out more often than allowed
  kPeerSilent,     // nothing came from the far side within the time limit
  kFileFailed,     // reading the file to send, or writing a received one, failed
  kPortFailed,     // the port failed or went away
};

struct Progress {
  std::string fileName;   // the file going or coming now; empty before YMODEM's header
  uint64_t fileDone = 0;  // its bytes sent (acknowledged) or received so far
  uint64_t fileSize = 0;  // its size; 0 when unknown (XMODEM receive)
  int fileNumber = 0;     // 1 for the first file of a batch
  int errors = 0;         // NAKs, timeouts and bad blocks so far
};

class Session {
 public:
  struct Step {
    std::string out;  // written whole before anything else happens
    // How long to wait for input before OnTimeout; zero looks at what has
    // come without waiting (a raw send that goes on at once).
    std::chrono::milliseconds wait{0};
    bool finished = false;  // the transfer ended: Result says how
  };

  virtual ~Session() = default;
  virtual Step Start() = 0;
  virtual Step OnInput(std::string_view bytes) = 0;
  virtual Step OnTimeout() = 0;
  // The user's cancel: the step says goodbye to the far side (CAN CAN for
  // XMODEM and YMODEM) and is normally finished.
  virtual Step OnCancel() = 0;
  virtual Outcome Result() const = 0;
  // What the user is told when the transfer ends, in the program's language.
  virtual std::string ResultText() const = 0;
  virtual Progress CurrentProgress() const = 0;
};

}  // namespace transfer
