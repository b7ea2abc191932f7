// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/xmodem_send.h"

#include <algorithm>
#include <utility>

#include "transfer/xmodem_texts.h"

namespace transfer {

using namespace xmodem;

namespace {

// Bytes that mean nothing where they come; every so many count as one error,
// so a line that only chatters ends the transfer as a silent one would.
constexpr size_t kNoisePerError = 1024;
// After a cancel with a block under way: how long the line must stay quiet
// before the sender is done, and how often the goodbye goes at most.
constexpr std::chrono::milliseconds kCancelQuiet{2000};
constexpr int kMostGoodbyes = 4;

// A 1024-byte block costs 1029 bytes on the line, seven 128-byte blocks
// 931: a tail of 896 bytes or less goes in short blocks rather than one
// long block padded by more than 128 bytes.
constexpr size_t kLongBlockAbove = kLongBlock - kShortBlock;

std::string Octal(int64_t value) {
  std::string digits;
  auto rest = static_cast<uint64_t>(value);
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + (rest & 7U)));
    rest >>= 3U;
  } while (rest != 0);
  return digits;
}

bool TwoCansIn(std::string_view bytes, int& cansInRow) {
  for (char c : bytes) {
    cansInRow = c == kCan ? cansInRow + 1 : 0;
    if (cansInRow >= 2) return true;
  }
  return false;
}

}  // namespace

XmodemSender::XmodemSender(std::vector<std::unique_ptr<FileSource>> files,
                           XmodemSendOptions options)
    : m_files(std::move(files)), m_options(options) {
  if (!m_options.batch && m_files.size() > 1) m_files.resize(1);
}

FileSource* XmodemSender::File() const {
  return m_fileIndex < m_files.size() ? m_files[m_fileIndex].get() : nullptr;
}

Session::Step XmodemSender::Start() {
  if (m_files.empty()) return Finish(Outcome::kFileFailed, NoFilesText(), false);
  const bool ready = m_options.batch ? PrepareHeader() : PrepareData();
  if (!ready) return Finish(Outcome::kFileFailed, m_text, false);
  m_phase = Phase::kAwaitRequest;
  return Wait();
}

Session::Step XmodemSender::OnInput(std::string_view bytes) {
  if (m_phase == Phase::kFinished) return {};
  if (m_phase == Phase::kCancelling) return SayGoodbyeAgain();
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    if (byte == kCan) {
      if (++m_cansInRow >= 2) return Finish(Outcome::kPeerCancelled, PeerCancelledText(), false);
      continue;
    }
    m_cansInRow = 0;
    std::optional<Step> answer = OnByte(byte);
    // A step that writes nothing (the header acknowledged, now the request
    // for data is awaited) reads on.
    if (!answer || (answer->out.empty() && !answer->finished)) continue;
    // The rest of this read left the receiver before it could see the
    // answer, so it cannot be about it (a second ACK, a stale 'C'): only a
    // cancel in it still counts.
    if (!answer->finished && TwoCansIn(bytes.substr(i + 1), m_cansInRow)) {
      return Finish(Outcome::kPeerCancelled, PeerCancelledText(), false);
    }
    return *answer;
  }
  return Wait();
}

std::optional<Session::Step> XmodemSender::OnByte(char byte) {
  const bool request = byte == kCrcRequest || byte == kNak;
  if (m_phase == Phase::kAwaitRequest) {
    if (!request) return OnNoise();
    m_begun = true;
    m_crcAsked = byte == kCrcRequest;
    m_check = m_crcAsked ? Check::kCrc16 : Check::kChecksum;
    return Send();
  }
  // Awaiting the answer to what went out.
  if (byte == kAck) return OnAck();
  if (request && FirstOfItsFile()) {
    if (byte == kCrcRequest) {
      m_crcAsked = true;
      m_check = Check::kCrc16;
    } else if (m_crcAsked) {
      // NAK after 'C' is either a CRC receiver refusing a bad block or one
      // that fell back to checksums: the forms take turns, serving both.
      m_check = m_check == Check::kCrc16 ? Check::kChecksum : Check::kCrc16;
    }
    return Retry(false);
  }
  if (byte == kNak) return Retry(false);
  return OnNoise();
}

std::optional<Session::Step> XmodemSender::OnNoise() {
  if (++m_noiseBytes < kNoisePerError) return std::nullopt;
  m_noiseBytes = 0;
  // A device that only chatters and never asks: nothing was retried.
  if (!m_begun) return Finish(Outcome::kPeerSilent, PeerSilentText(ReceiverStartText()), true);
  ++m_errors;
  if (++m_unitErrors <= m_options.retries) return std::nullopt;
  return Finish(Outcome::kTooManyErrors, TooManyRetriesText(m_options.retries, UnitName()), true);
}

std::optional<Session::Step> XmodemSender::OnAck() {
  m_unitErrors = 0;
  m_noiseBytes = 0;
  switch (m_unit) {
    case Unit::kHeader:
      // The receiver asks for the data with a request of its own.
      if (!PrepareData()) return Finish(Outcome::kFileFailed, m_text, true);
      m_phase = Phase::kAwaitRequest;
      return Wait();
    case Unit::kData:
      m_fileDone += m_dataBytes;
      if (!PrepareData()) return Finish(Outcome::kFileFailed, m_text, true);
      return Send();
    case Unit::kEot:
      if (!m_options.batch) return Finish(Outcome::kDone, DoneText(), false);
      ++m_fileIndex;
      if (!PrepareHeader()) return Finish(Outcome::kFileFailed, m_text, true);
      m_phase = Phase::kAwaitRequest;
      return Wait();
    case Unit::kBatchEnd:
      return Finish(Outcome::kDone, DoneText(), false);
  }
  return std::nullopt;
}

Session::Step XmodemSender::OnTimeout() {
  if (m_phase == Phase::kFinished) return {};
  if (m_phase == Phase::kCancelling) return EndCancelling();  // the line went quiet
  if (m_phase == Phase::kAwaitRequest) {
    if (!m_begun) return Finish(Outcome::kPeerSilent, PeerSilentText(ReceiverStartText()), true);
    ++m_errors;
    if (++m_unitErrors > m_options.retries) {
      return Finish(Outcome::kPeerSilent, PeerSilentText(UnitName()), true);
    }
    return Wait();
  }
  return Retry(true);
}

Session::Step XmodemSender::OnCancel() {
  if (m_phase == Phase::kFinished || m_phase == Phase::kCancelling) return {"", {}, true};
  const bool blockUnderWay = m_phase == Phase::kAwaitAck;
  Step step = Finish(Outcome::kCancelled, CancelledText(), true);
  if (!blockUnderWay) return step;
  // A receiver that reads the block and the goodbye in one go may answer
  // the block and drop the rest of what it read, the goodbye with it (rx
  // does): the goodbye goes again after each answer, until the line is quiet.
  m_phase = Phase::kCancelling;
  m_goodbyes = 1;
  step.finished = false;
  step.wait = kCancelQuiet;
  return step;
}

Session::Step XmodemSender::SayGoodbyeAgain() {
  if (++m_goodbyes > kMostGoodbyes) return EndCancelling();
  return {Goodbye(), kCancelQuiet, false};
}

Session::Step XmodemSender::EndCancelling() {
  m_phase = Phase::kFinished;
  return {"", {}, true};
}

Session::Step XmodemSender::Send() {
  m_phase = Phase::kAwaitAck;
  if (m_unit == Unit::kEot) return {std::string(1, kEot), m_options.replyTimeout, false};
  return {Frame(static_cast<uint8_t>(m_blockIndex & 0xFF), m_data, m_check), m_options.replyTimeout,
          false};
}

Session::Step XmodemSender::Retry(bool timedOut) {
  ++m_errors;
  if (++m_unitErrors > m_options.retries) {
    if (timedOut) return Finish(Outcome::kPeerSilent, PeerSilentText(UnitName()), true);
    return Finish(Outcome::kTooManyErrors, TooManyRetriesText(m_options.retries, UnitName()), true);
  }
  return Send();
}

Session::Step XmodemSender::Wait() const {
  if (m_phase == Phase::kAwaitRequest && !m_begun) return {"", m_options.startTimeout, false};
  return {"", m_options.replyTimeout, false};
}

Session::Step XmodemSender::Finish(Outcome outcome, std::string text, bool sayGoodbye) {
  m_phase = Phase::kFinished;
  m_result = outcome;
  m_text = std::move(text);
  return {sayGoodbye ? Goodbye() : std::string(), {}, true};
}

bool XmodemSender::PrepareHeader() {
  m_blockIndex = 0;
  m_fileDone = 0;
  m_lookahead.clear();
  m_fileEnded = false;
  const FileSource* file = File();
  if (file == nullptr) {
    m_unit = Unit::kBatchEnd;
    m_data.assign(kShortBlock, '\0');
    return true;
  }
  m_unit = Unit::kHeader;
  // name NUL size [SP modification time in octal], padded with NULs.
  m_data = file->Name();
  m_data += '\0';
  m_data += std::to_string(file->Size());
  if (file->ModifiedSeconds() > 0) m_data += ' ' + Octal(file->ModifiedSeconds());
  if (m_data.size() > kLongBlock) {
    m_text = NameTooLongText(file->Name());
    return false;
  }
  m_data.resize(m_data.size() <= kShortBlock ? kShortBlock : kLongBlock, '\0');
  return true;
}

bool XmodemSender::PrepareData() {
  if (!FillLookahead()) return false;
  if (m_lookahead.empty()) {
    PrepareEot();
    return true;
  }
  const size_t blockSize =
      m_options.longBlocks && m_lookahead.size() > kLongBlockAbove ? kLongBlock : kShortBlock;
  m_dataBytes = std::min(blockSize, m_lookahead.size());
  m_data.assign(m_lookahead, 0, m_dataBytes);
  m_data.resize(blockSize, kSub);
  m_lookahead.erase(0, m_dataBytes);
  m_unit = Unit::kData;
  ++m_blockIndex;
  return true;
}

void XmodemSender::PrepareEot() {
  m_unit = Unit::kEot;
  m_dataBytes = 0;
}

bool XmodemSender::FillLookahead() {
  FileSource* file = File();
  while (!m_fileEnded && m_lookahead.size() < kLongBlock) {
    const size_t wanted = kLongBlock - m_lookahead.size();
    const size_t before = m_lookahead.size();
    if (!file->Read(wanted, m_lookahead)) {
      m_text = ReadFailedText(file->ErrorText());
      return false;
    }
    if (m_lookahead.size() - before < wanted) m_fileEnded = true;
  }
  return true;
}

bool XmodemSender::FirstOfItsFile() const {
  return m_unit == Unit::kHeader || m_unit == Unit::kBatchEnd ||
         (m_unit == Unit::kData && m_blockIndex == 1);
}

std::string XmodemSender::UnitName() const {
  if (m_phase == Phase::kAwaitRequest && !m_begun) return ReceiverStartText();
  switch (m_unit) {
    case Unit::kHeader:
      return HeaderText();
    case Unit::kData:
      return BlockText(m_blockIndex);
    case Unit::kEot:
      return EotText();
    case Unit::kBatchEnd:
      return BatchEndText();
  }
  return {};
}

Progress XmodemSender::CurrentProgress() const {
  Progress progress;
  progress.errors = m_errors;
  if (const FileSource* file = File()) {
    progress.fileName = file->Name();
    progress.fileSize = file->Size();
    progress.fileDone = m_fileDone;
    progress.fileNumber = static_cast<int>(m_fileIndex) + 1;
  } else if (!m_files.empty()) {
    // The batch ended: the last file stays in view, whole.
    progress.fileName = m_files.back()->Name();
    progress.fileSize = m_files.back()->Size();
    progress.fileDone = progress.fileSize;
    progress.fileNumber = static_cast<int>(m_files.size());
  }
  return progress;
}

}  // namespace transfer
