// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sending by XMODEM (checksum, CRC, 1K) and YMODEM batch as a pure session.
//
// The receiver's request decides the check: 'C' asks for CRC-16, NAK for
// the 8-bit checksum. Until the first block of a file (or a YMODEM header)
// is acknowledged, every 'C' or NAK is such a request and the block goes
// again in the form asked, so a receiver that asked 'C' for a while and then
// fell back to NAK is served either way; as NAK after 'C' may also refuse a
// bad block, the two forms then take turns.
//
// Time bounds: the receiver has `startTimeout` to begin (line noise restarts
// the wait, but every 1024 bytes of it counts as an error). After that,
// each block, header or EOT is sent at most 1 + `retries` times, each time
// waiting `replyTimeout` for the answer, so a receiver that goes silent
// ends the transfer (kPeerSilent, naming the block) after at most
// (1 + retries) x replyTimeout: 110 s with the defaults.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transfer/file_ends.h"
#include "transfer/session.h"
#include "transfer/xmodem_frame.h"

namespace transfer {

struct XmodemSendOptions {
  bool longBlocks = false;  // 1024-byte blocks (XMODEM-1K; what YMODEM normally uses)
  bool batch = false;       // YMODEM: a header before each file, an empty one at the end
  int retries = 10;         // how often one block may be NAKed or time out
  std::chrono::milliseconds startTimeout{std::chrono::seconds(60)};
  std::chrono::milliseconds replyTimeout{std::chrono::seconds(10)};
};

class XmodemSender : public Session {
 public:
  // XMODEM sends one file, the first; YMODEM sends them all in one batch.
  XmodemSender(std::vector<std::unique_ptr<FileSource>> files, XmodemSendOptions options);

  Step Start() override;
  Step OnInput(std::string_view bytes) override;
  Step OnTimeout() override;
  Step OnCancel() override;
  Outcome Result() const override { return m_result; }
  std::string ResultText() const override { return m_text; }
  Progress CurrentProgress() const override;

 private:
  // kCancelling: the goodbye went while a block was on its way; it goes
  // again after each answer until the line is quiet.
  enum class Phase { kAwaitRequest, kAwaitAck, kCancelling, kFinished };
  enum class Unit { kHeader, kData, kEot, kBatchEnd };

  // Handles one byte; an answer (or the end) when the byte called for one.
  std::optional<Step> OnByte(char byte);
  std::optional<Step> OnAck();
  std::optional<Step> OnNoise();
  Step Send();
  Step Retry(bool timedOut);
  Step Wait() const;
  Step Finish(Outcome outcome, std::string text, bool sayGoodbye);
  Step SayGoodbyeAgain();
  Step EndCancelling();
  // Loads the unit that follows what was acknowledged; false when reading the file failed.
  bool PrepareHeader();
  bool PrepareData();
  void PrepareEot();
  bool FillLookahead();
  bool FirstOfItsFile() const;
  std::string UnitName() const;
  FileSource* File() const;

  std::vector<std::unique_ptr<FileSource>> m_files;
  XmodemSendOptions m_options;
  Phase m_phase = Phase::kAwaitRequest;
  Unit m_unit = Unit::kData;
  xmodem::Check m_check = xmodem::Check::kCrc16;
  bool m_begun = false;     // the receiver's first request came
  bool m_crcAsked = false;  // a 'C' asked for the unit awaiting its first ACK
  size_t m_fileIndex = 0;
  uint64_t m_blockIndex = 0;  // of the block in m_data within its file; 0 is the header
  std::string m_data;         // the block's data part, padded
  size_t m_dataBytes = 0;     // of m_data, how many are the file's
  std::string m_lookahead;    // read from the file, not yet in a block
  bool m_fileEnded = false;
  uint64_t m_fileDone = 0;
  int m_unitErrors = 0;
  int m_errors = 0;
  size_t m_noiseBytes = 0;
  int m_cansInRow = 0;
  int m_goodbyes = 0;  // sent while cancelling
  Outcome m_result = Outcome::kDone;
  std::string m_text;
};

}  // namespace transfer
