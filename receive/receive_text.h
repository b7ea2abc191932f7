// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receive area's text of a batch with the view's options applied: the
// code page, terminal sequences removed, time stamps. With none of them
// (CP936, sequences kept, no stamps) it is exactly AppendDisplayBytes.
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "receive/escape_remover.h"
#include "receive/line_stamps.h"
#include "receive/stream_decoder.h"

namespace receive {

struct TextOptions {
  platform::CodePage codePage = platform::CodePage::kCp936;
  bool removeEscapes = false;
  bool timeStamps = false;
};

class ReceiveText {
 public:
  // Appends the display form of `bytes` to `out`. Hex display shows every
  // byte and leaves what the text display holds (a part of a character or
  // of a sequence) as it is. `stamp` begins each line in text display with
  // time stamps on.
  void Append(std::string_view bytes, bool hexDisplay, const TextOptions& options,
              std::u16string_view stamp, std::u16string& out);
  // The area was emptied: the next character begins a line.
  void StartLine() { m_stamper.StartLine(); }

 private:
  EscapeRemover m_escapes;
  StreamDecoder m_utf8{TextEncoding::kUtf8};
  StreamDecoder m_gb18030{TextEncoding::kGb18030};
  LineStamper m_stamper;
  std::string m_kept;     // scratch: the bytes left after removing sequences
  std::u16string m_text;  // scratch: the text before stamps
};

}  // namespace receive
