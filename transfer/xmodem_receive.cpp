// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/xmodem_receive.h"

#include <algorithm>
#include <utility>

#include "transfer/xmodem_texts.h"

namespace transfer {

using namespace xmodem;

namespace {

// Bytes between blocks that mean nothing: every so many count as one error,
// so a line that only chatters ends the transfer as a silent one would.
constexpr size_t kNoisePerError = 1024;

// What is kept of the bytes while the line settles after a bad block.
constexpr size_t kGoodbyeTail = 32;

// The decimal size after the name in a YMODEM header; none when absent.
std::optional<uint64_t> HeaderSize(std::string_view fields) {
  size_t at = 0;
  while (at < fields.size() && fields[at] == ' ') ++at;
  uint64_t size = 0;
  bool any = false;
  for (; at < fields.size() && fields[at] >= '0' && fields[at] <= '9'; ++at) {
    size = size * 10 + static_cast<uint64_t>(fields[at] - '0');
    any = true;
  }
  if (!any) return std::nullopt;
  return size;
}

// A name from the device as the user is shown it: control characters
// (a terminal's escape sequences among them) made visible as '?'.
std::string Shown(std::string_view name) {
  std::string text;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return text;
}

// Whether `bytes` end in two CANs, perhaps followed by backspaces.
bool EndsInGoodbye(std::string_view bytes) {
  const size_t last = bytes.find_last_not_of('\b');
  return last != std::string_view::npos && last >= 1 && bytes[last] == kCan &&
         bytes[last - 1] == kCan;
}

}  // namespace

XmodemReceiver::XmodemReceiver(FileSink& sink, XmodemReceiveOptions options)
    : m_sink(sink), m_options(std::move(options)) {}

Session::Step XmodemReceiver::Start() {
  m_check = m_options.crcRequests > 0 ? Check::kCrc16 : Check::kChecksum;
  if (!m_options.batch) {
    // XMODEM's name is known before the sender begins: ask about an
    // existing file now, not while the sender waits for an answer.
    switch (m_sink.Begin(m_options.fileName, std::nullopt)) {
      case FileSink::Begun::kWriting:
        break;
      case FileSink::Begun::kSkipped:
        return Finish(Outcome::kCancelled, NotOverwrittenText(m_options.fileName), Goodbye());
      case FileSink::Begun::kFailed:
        return Finish(Outcome::kFileFailed,
                      CreateFailedText(m_options.fileName, m_sink.ErrorText()), Goodbye());
    }
    m_fileOpen = true;
    m_fileName = m_options.fileName;
    m_fileNumber = 1;
  }
  return Request();
}

Session::Step XmodemReceiver::OnInput(std::string_view bytes) {
  if (m_phase == Phase::kFinished) return {};
  if (m_phase == Phase::kSettling) {
    if (std::optional<Step> end = OnNoise(bytes.size())) return *end;
    // Only the end is kept: it may be the sender's goodbye.
    m_buffer += bytes;
    KeepTail();
    return {"", m_options.settleTime, false};
  }
  m_buffer += bytes;
  if (std::optional<Step> answer = Parse()) {
    // The rest of this read left the sender before it could see the
    // answer, so it cannot be the next block: it is dropped (after a bad
    // block, its end is kept for a goodbye).
    if (m_phase == Phase::kSettling) {
      KeepTail();
    } else {
      m_buffer.clear();
    }
    return *answer;
  }
  return Wait();
}

std::optional<Session::Step> XmodemReceiver::Parse() {
  while (!m_buffer.empty()) {
    const char head = m_buffer.front();
    if (head == kSoh || head == kStx) {
      const size_t size = FrameSize(head == kStx ? kLongBlock : kShortBlock, m_check);
      if (m_buffer.size() < size) return std::nullopt;
      m_cansInRow = 0;
      const std::string frame = m_buffer.substr(0, size);
      m_buffer.erase(0, size);
      return OnFrame(frame);
    }
    m_buffer.erase(0, 1);
    if (head == kCan) {
      if (++m_cansInRow >= 2) return Finish(Outcome::kPeerCancelled, PeerCancelledText(), "");
      continue;
    }
    m_cansInRow = 0;
    std::optional<Step> step = head == kEot ? OnEot() : OnNoise(1);
    if (step) return step;
  }
  return std::nullopt;
}

std::optional<Session::Step> XmodemReceiver::OnFrame(std::string_view frame) {
  if (!FrameIntact(frame, m_check)) return BadBlock();
  m_begun = true;
  const auto number = static_cast<uint8_t>(frame[1]);
  const std::string_view data = frame.substr(3, frame.size() - 3 - CheckSize(m_check));
  if (AwaitingHeader()) {
    if (number == 0) return OnHeader(data);
  } else if (number == m_expected) {
    return OnData(data);
  } else if (number == static_cast<uint8_t>(m_expected - 1)) {
    // Our ACK was lost and the sender repeats: acknowledged and dropped. A
    // repeated YMODEM header also wants the request for data again.
    if (!m_awaitingFirst) return Answer(std::string(1, kAck));
    if (m_options.batch) return Answer(std::string{kAck, RequestChar()});
  }
  return Finish(Outcome::kTooManyErrors, OutOfSequenceText(m_blockIndex, number), Goodbye());
}

std::optional<Session::Step> XmodemReceiver::OnHeader(std::string_view data) {
  const size_t nameEnd = std::min(data.find('\0'), data.size());
  const std::string name(data.substr(0, nameEnd));
  if (name.empty()) return Finish(Outcome::kDone, DoneText(), std::string(1, kAck));
  const std::optional<uint64_t> size = HeaderSize(data.substr(std::min(nameEnd + 1, data.size())));
  switch (m_sink.Begin(name, size)) {
    case FileSink::Begun::kWriting:
      break;
    case FileSink::Begun::kSkipped:
      return Finish(Outcome::kCancelled, NotOverwrittenText(Shown(name)), Goodbye());
    case FileSink::Begun::kFailed:
      return Finish(Outcome::kFileFailed, CreateFailedText(Shown(name), m_sink.ErrorText()),
                    Goodbye());
  }
  m_fileOpen = true;
  m_fileEnded = false;
  m_fileName = Shown(name);
  m_fileSize = size;
  m_written = 0;
  m_pending.clear();
  ++m_fileNumber;
  m_expected = 1;
  m_blockIndex = 1;
  m_awaitingFirst = true;
  m_unitErrors = 0;
  return Answer(std::string{kAck, RequestChar()});
}

std::optional<Session::Step> XmodemReceiver::OnData(std::string_view data) {
  if (!WriteData(data)) {
    return Finish(Outcome::kFileFailed, WriteFailedText(m_sink.ErrorText()), Goodbye());
  }
  m_awaitingFirst = false;
  m_eotNaked = false;
  m_unitErrors = 0;
  m_noiseBytes = 0;
  ++m_expected;
  ++m_blockIndex;
  return Answer(std::string(1, kAck));
}

bool XmodemReceiver::WriteData(std::string_view data) {
  if (m_fileSize) {
    const uint64_t take = std::min<uint64_t>(*m_fileSize - m_written, data.size());
    if (take == 0) return true;  // past the size: padding
    m_written += take;
    return m_sink.Write(data.substr(0, take));
  }
  // Without a size, the last block's padding is only known at EOT: each
  // block is held until the next one comes.
  if (!m_pending.empty()) {
    m_written += m_pending.size();
    if (!m_sink.Write(m_pending)) return false;
  }
  m_pending.assign(data);
  return true;
}

std::optional<Session::Step> XmodemReceiver::OnEot() {
  if (!m_fileOpen) {
    // The EOT we acknowledged, again (our ACK was lost).
    if (m_fileEnded) return Answer(std::string{kAck, RequestChar()});
    return OnNoise(1);
  }
  if (!m_eotNaked) {
    m_eotNaked = true;
    return Answer(std::string(1, kNak));
  }
  const size_t kept = m_pending.find_last_not_of(kSub);
  m_pending.resize(kept == std::string::npos ? 0 : kept + 1);
  if (!m_pending.empty()) {
    m_written += m_pending.size();
    if (!m_sink.Write(m_pending)) {
      return Finish(Outcome::kFileFailed, WriteFailedText(m_sink.ErrorText()), Goodbye());
    }
    m_pending.clear();
  }
  if (m_fileSize && m_written < *m_fileSize) {
    return Finish(Outcome::kFileFailed, ShortFileText(m_fileName, m_written, *m_fileSize),
                  Goodbye());
  }
  m_fileOpen = false;
  m_fileEnded = true;
  m_eotNaked = false;
  if (!m_sink.End(true)) {
    return Finish(Outcome::kFileFailed, WriteFailedText(m_sink.ErrorText()), Goodbye());
  }
  if (!m_options.batch) return Finish(Outcome::kDone, DoneText(), std::string(1, kAck));
  m_awaitingFirst = true;
  m_unitErrors = 0;
  m_blockIndex = 0;
  return Answer(std::string{kAck, RequestChar()});
}

std::optional<Session::Step> XmodemReceiver::OnNoise(size_t bytes) {
  m_noiseBytes += bytes;
  while (m_noiseBytes >= kNoisePerError) {
    m_noiseBytes -= kNoisePerError;
    if (std::optional<Step> end = CountError(false)) return end;
  }
  return std::nullopt;
}

std::optional<Session::Step> XmodemReceiver::CountError(bool timedOut) {
  ++m_errors;
  if (++m_unitErrors <= m_options.retries) return std::nullopt;
  if (timedOut) return Finish(Outcome::kPeerSilent, PeerSilentText(UnitName()), Goodbye());
  return Finish(Outcome::kTooManyErrors, TooManyRetriesText(m_options.retries, UnitName()),
                Goodbye());
}

void XmodemReceiver::KeepTail() {
  if (m_buffer.size() > kGoodbyeTail) m_buffer.erase(0, m_buffer.size() - kGoodbyeTail);
}

Session::Step XmodemReceiver::BadBlock() {
  if (std::optional<Step> end = CountError(false)) return *end;
  m_phase = Phase::kSettling;
  return {"", m_options.settleTime, false};
}

Session::Step XmodemReceiver::OnTimeout() {
  if (m_phase == Phase::kFinished) return {};
  // A sender that cancels inside a block leaves its CANs in what was read
  // as the block; the quiet after them tells them apart from block data.
  if (EndsInGoodbye(m_buffer)) return Finish(Outcome::kPeerCancelled, PeerCancelledText(), "");
  const bool partBlock = m_phase == Phase::kReceiving && !m_buffer.empty();
  m_buffer.clear();
  if (m_phase == Phase::kSettling) {
    m_phase = Phase::kReceiving;
    return m_awaitingFirst ? Request() : Answer(std::string(1, kNak));
  }
  if (m_begun || partBlock) {
    if (std::optional<Step> end = CountError(!partBlock)) return *end;
  }
  return m_awaitingFirst ? Request() : Answer(std::string(1, kNak));
}

Session::Step XmodemReceiver::OnCancel() {
  if (m_phase == Phase::kFinished) return {"", {}, true};
  return Finish(Outcome::kCancelled, CancelledText(), Goodbye());
}

Session::Step XmodemReceiver::Request() {
  if (!m_begun) {
    if (m_requests >= m_options.startRequests) {
      return Finish(Outcome::kPeerSilent, PeerSilentText(SenderStartText()), Goodbye());
    }
    // A sender that ignores 'C' gets NAK: it sends checksums.
    if (m_requests >= m_options.crcRequests) m_check = Check::kChecksum;
    ++m_requests;
  }
  return Answer(std::string(1, RequestChar()));
}

Session::Step XmodemReceiver::Answer(std::string out) {
  Step step = Wait();
  step.out = std::move(out);
  return step;
}

Session::Step XmodemReceiver::Wait() const {
  return {"", m_begun ? m_options.blockTimeout : m_options.requestInterval, false};
}

Session::Step XmodemReceiver::Finish(Outcome outcome, std::string text, std::string out) {
  if (m_fileOpen) {
    m_fileOpen = false;
    m_sink.End(false);
  }
  m_phase = Phase::kFinished;
  m_result = outcome;
  m_text = std::move(text);
  return {std::move(out), {}, true};
}

char XmodemReceiver::RequestChar() const {
  return m_check == Check::kCrc16 ? kCrcRequest : kNak;
}

std::string XmodemReceiver::UnitName() const {
  if (AwaitingHeader()) return HeaderText();
  if (m_eotNaked) return EotText();
  return BlockText(m_blockIndex);
}

Progress XmodemReceiver::CurrentProgress() const {
  Progress progress;
  progress.fileName = m_fileName;
  progress.fileDone = m_written + m_pending.size();
  if (m_fileSize) progress.fileDone = std::min(progress.fileDone, *m_fileSize);
  progress.fileSize = m_fileSize.value_or(0);
  progress.fileNumber = m_fileNumber;
  progress.errors = m_errors;
  return progress;
}

}  // namespace transfer
