// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/raw_send.h"

#include <algorithm>

namespace transfer {

size_t RawChunkBytesFor(int baudRate) {
  // At 10 bits a byte, 20 ms is baudRate / 10 / 50 bytes: 115200 gives 230, while 4800 gives 9 and
  // is raised to 16, as is a negative rate.
  const int twentyMs = std::max(baudRate, 0) / 500;
  return static_cast<size_t>(std::clamp(twentyMs, 16, 1024));
}

RawSendSession::RawSendSession(FileSource& source, RawSendOptions options)
    : m_source(source), m_options(options) {
  // A chunk size of 0 would read nothing, leave m_pending empty and end the send as done at once.
  m_options.chunkBytes = std::max<size_t>(m_options.chunkBytes, 1);
  // With no time to wait, a pause mode would only cut the chunks smaller.
  if (m_options.pauseLength.count() <= 0) m_options.pause = RawSendOptions::Pause::kNone;
}

Session::Step RawSendSession::Start() {
  return Next();
}

// The port's replies are the receive area's; a raw send goes on regardless.
Session::Step RawSendSession::OnInput(std::string_view) {
  return Next();
}

Session::Step RawSendSession::OnTimeout() {
  return Next();
}

Session::Step RawSendSession::OnCancel() {
  return Finish(Outcome::kCancelled);
}

Session::Step RawSendSession::Next() {
  if (m_finished) return {{}, {}, true};
  const size_t want = m_options.chunkBytes;
  // Tops m_pending up to one chunk, as a pause mode may have left part of the last one. A read
  // shorter than asked marks the end of the source.
  if (m_pending.size() < want && !m_sourceEnded) {
    const size_t before = m_pending.size();
    if (!m_source.Read(want - before, m_pending)) return Finish(Outcome::kFileFailed);
    if (m_pending.size() - before < want - before) m_sourceEnded = true;
  }
  if (m_pending.empty()) return Finish(Outcome::kDone);

  Step step;
  size_t take = std::min(want, m_pending.size());
  switch (m_options.pause) {
    case RawSendOptions::Pause::kNone:
      break;
    case RawSendOptions::Pause::kPerCharacter:
      take = 1;
      step.wait = m_options.pauseLength;
      break;
    case RawSendOptions::Pause::kPerLine:
      // With no LF, find gives npos, which is never below take, so the chunk goes whole and
      // without a pause. A file of "ab\ncd" goes as "ab\n", the pause, then "cd".
      if (const size_t lf = m_pending.find('\n'); lf < take) {
        take = lf + 1;
        step.wait = m_options.pauseLength;
      }
      break;
  }
  step.out = m_pending.substr(0, take);
  m_pending.erase(0, take);
  m_handed += take;
  return step;
}

Session::Step RawSendSession::Finish(Outcome outcome) {
  // From here on Next answers with a finished step and reads no more.
  m_finished = true;
  m_outcome = outcome;
  return {{}, {}, true};
}

std::string RawSendSession::ResultText() const {
  switch (m_outcome) {
    case Outcome::kDone:
      return "发送完成";
    case Outcome::kCancelled:
      return "已取消";
    case Outcome::kFileFailed:
      return "读取文件失败：" + m_source.ErrorText();
    default:
      return "发送失败";
  }
}

Progress RawSendSession::CurrentProgress() const {
  Progress progress;
  progress.fileName = m_source.Name();
  progress.fileDone = m_handed;
  progress.fileSize = m_source.Size();
  progress.fileNumber = 1;
  return progress;
}

}  // namespace transfer
