// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Receiving by XMODEM (checksum, CRC, 1K) and YMODEM batch as a pure session.
//
// The receiver asks 'C' (CRC-16) `crcRequests` times, then NAK (checksum)
// for old senders that ignore 'C'; until the first block of a file (or a
// YMODEM header) has come, a bad block or a timeout is answered with that
// request again rather than NAK, which keeps a sender free to restart in
// the form asked. Blocks of 128 (SOH) and 1024 (STX) may come mixed.
//
// The first EOT of a file is NAKed and only the second ACKed: a line that
// flips one byte into EOT does not end the file early, and every sender
// sends EOT again when NAKed.
//
// Where a file ends: YMODEM's header gives the size, and the data is cut to
// it exactly. XMODEM gives none, so the 0x1A bytes that end the last block
// are taken as padding and dropped (a file that really ends in 0x1A loses
// them; XMODEM cannot tell them apart).
//
// Time bounds: a sender that never begins is given up after `startRequests`
// requests `requestInterval` apart (60 s with the defaults); later each
// block may time out `retries` times, `blockTimeout` each (110 s).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "transfer/file_ends.h"
#include "transfer/session.h"
#include "transfer/xmodem_frame.h"

namespace transfer {

struct XmodemReceiveOptions {
  bool batch = false;    // YMODEM: names and sizes come in header blocks
  std::string fileName;  // XMODEM: the name the sink is given
  int crcRequests = 3;   // 'C' sent before falling back to NAK; 0: checksums only
  int startRequests = 20;
  int retries = 10;  // how often one block may be bad or time out
  std::chrono::milliseconds requestInterval{std::chrono::seconds(3)};
  std::chrono::milliseconds blockTimeout{std::chrono::seconds(10)};
  // After a bad block, the line must be quiet this long before the NAK, so
  // the rest of the block is not read as the start of the next.
  std::chrono::milliseconds settleTime{std::chrono::seconds(1)};
};

class XmodemReceiver : public Session {
 public:
  // `sink` outlives the session.
  XmodemReceiver(FileSink& sink, XmodemReceiveOptions options);

  Step Start() override;
  Step OnInput(std::string_view bytes) override;
  Step OnTimeout() override;
  Step OnCancel() override;
  Outcome Result() const override { return m_result; }
  std::string ResultText() const override { return m_text; }
  Progress CurrentProgress() const override;

 private:
  enum class Phase { kReceiving, kSettling, kFinished };

  // The next thing the buffer holds: a step when it called for an answer.
  std::optional<Step> Parse();
  std::optional<Step> OnFrame(std::string_view frame);
  std::optional<Step> OnHeader(std::string_view data);
  std::optional<Step> OnData(std::string_view data);
  std::optional<Step> OnEot();
  std::optional<Step> OnNoise(size_t bytes);
  Step BadBlock();
  void KeepTail();  // of the bytes read while the line settles
  Step Answer(std::string out);
  Step Request();  // asks for the first block again ('C' or NAK)
  Step Wait() const;
  Step Finish(Outcome outcome, std::string text, std::string out);
  std::optional<Step> CountError(bool timedOut);
  bool WriteData(std::string_view data);
  bool AwaitingHeader() const { return m_options.batch && !m_fileOpen; }
  char RequestChar() const;
  std::string UnitName() const;

  FileSink& m_sink;
  XmodemReceiveOptions m_options;
  Phase m_phase = Phase::kReceiving;
  xmodem::Check m_check = xmodem::Check::kCrc16;
  std::string m_buffer;
  bool m_begun = false;         // a first block came: the check is settled
  int m_requests = 0;           // sent before the sender began
  bool m_awaitingFirst = true;  // of the file, or the header
  bool m_fileOpen = false;
  bool m_eotNaked = false;
  bool m_fileEnded = false;  // a file ended: its EOT may come again
  uint8_t m_expected = 1;
  uint64_t m_blockIndex = 1;
  std::string m_fileName;
  std::optional<uint64_t> m_fileSize;
  uint64_t m_written = 0;
  std::string m_pending;  // XMODEM's last block so far, held until it is known not to be the last
  int m_fileNumber = 0;
  int m_unitErrors = 0;
  int m_errors = 0;
  size_t m_noiseBytes = 0;
  int m_cansInRow = 0;
  Outcome m_result = Outcome::kDone;
  std::string m_text;
};

}  // namespace transfer
