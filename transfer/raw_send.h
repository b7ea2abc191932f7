// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file sent as it is: its bytes go out in chunks sized for the port, with
// an optional pause after each line or each character for a device without
// flow control. Nothing is read back; progress counts the bytes handed to
// the port.
#include <chrono>
#include <cstddef>
#include <string>

#include "transfer/file_ends.h"
#include "transfer/session.h"

namespace transfer {

struct RawSendOptions {
  enum class Pause { kNone, kPerLine, kPerCharacter };
  size_t chunkBytes = 256;  // see RawChunkBytesFor
  Pause pause = Pause::kNone;
  std::chrono::milliseconds pauseLength{0};
};

// About 20 ms of the line at `baudRate` (10 bits a byte), from 16 to 1024
// bytes: a cancel waits for one chunk at most.
size_t RawChunkBytesFor(int baudRate);

class RawSendSession : public Session {
 public:
  RawSendSession(FileSource& source, RawSendOptions options);

  Step Start() override;
  Step OnInput(std::string_view bytes) override;
  Step OnTimeout() override;
  Step OnCancel() override;
  Outcome Result() const override { return m_outcome; }
  std::string ResultText() const override;
  Progress CurrentProgress() const override;

 private:
  Step Next();
  Step Finish(Outcome outcome);

  FileSource& m_source;
  RawSendOptions m_options;
  std::string m_pending;  // read from the file, not handed out yet
  bool m_sourceEnded = false;
  uint64_t m_handed = 0;  // bytes given to the port, the chunk under way included
  Outcome m_outcome = Outcome::kDone;
  bool m_finished = false;
};

}  // namespace transfer
