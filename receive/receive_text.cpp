// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/receive_text.h"

#include "receive/rx_text.h"

namespace receive {

// Runs a batch through escape removal, decoding and line stamping in that order, so sequences are
// matched in raw bytes and stamps go into decoded text; hex display bypasses all three.
void ReceiveText::Append(std::string_view bytes, bool hexDisplay, const TextOptions& options,
                         std::u16string_view stamp, std::u16string& out) {
  if (hexDisplay) {
    AppendDisplayBytes(bytes, true, out);
    return;
  }
  if (options.removeEscapes) {
    m_kept.clear();
    m_escapes.Remove(bytes, m_kept);
    // From here bytes views m_kept, which must stay unchanged until decoding is done.
    bytes = m_kept;
  }
  std::u16string& text = options.timeStamps ? m_text : out;
  if (options.timeStamps) m_text.clear();
  switch (options.codePage) {
    case platform::CodePage::kUtf8:
      m_utf8.Append(bytes, text);
      break;
    case platform::CodePage::kGb18030:
      m_gb18030.Append(bytes, text);
      break;
    default:
      AppendDisplayBytes(bytes, false, text);
      break;
  }
  if (options.timeStamps) m_stamper.Append(m_text, stamp, out);
}

}  // namespace receive
