// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/edit_text.h"

namespace platform {

QString ToEditLineBreaks(const CString& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (char16_t c : text) {
    if (c != u'\r') out.append(QChar(c));
  }
  return out;
}

CString FromEditLineBreaks(const QString& text) {
  CString out;
  out.reserve(static_cast<size_t>(text.size()) + 16);
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // The text document stores paragraph and line separators for breaks.
    if (u == u'\n' || u == u'\u2029' || u == u'\u2028') {
      out += u"\r\n";
    } else {
      out += u;
    }
  }
  return out;
}

}  // namespace platform
