// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/single_line_edit.h"

#include "platform/gui/frame_clock.h"

namespace platform::detail {

void SingleLineEdit::SetText(const QString& text) {
  if (!isReadOnly() || (!m_bWaiting && !FrameClock::Pending())) {
    FrameClock::Cancel(this);
    m_bWaiting = false;
    Show(text);
    return;
  }
  m_waiting = text;
  m_bWaiting = true;
  FrameClock::Request(this, [this] {
    m_bWaiting = false;
    Show(m_waiting);
  });
}

// A text the program sets is shown from its start; the caret that setText
// leaves at the end would scroll a long text to its end.
void SingleLineEdit::Show(const QString& text) {
  setText(text);
  setCursorPosition(0);
}

}  // namespace platform::detail
