// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h): the
// line strip. What the strip asks of the window (line::LineStripHost), the
// strip's settings on their way into an opening, and the line's state as the
// engine reports it (WM_COMM_LINESTATE).
#include "app/quilvane_dlg.h"
#include "line/pulse_lines.h"
#include "platform/codepage.h"
#include "res/resource_ids.h"

using namespace platform;
using namespace res;

void CQuilvaneDlg::SetUpLineStrip() {
  m_lineStrip = std::make_unique<line::CLineStrip>(
      GetWidget(), static_cast<line::LineStripHost*>(this), &m_lineControl);
  ShowLineStrip(m_lineControl.stripShown != 0);
  EnablePortSettings(TRUE);
}

void CQuilvaneDlg::ShowLineStrip(bool shown) {
  // The smallest window grows and shrinks with the strip, so the window's
  // own controls never get less room than they had at first.
  if (m_rcInitial.Height() > 0) m_rcInitial.bottom += m_lineStrip->HeightChange(shown);
  m_lineStrip->SetShown(shown);
  m_lineControl.stripShown = shown ? 1 : 0;
}

bool CQuilvaneDlg::PortHasModemLines() const {
  return m_serial.HasModemLines();
}

bool CQuilvaneDlg::PortCanBreak() const {
  return m_serial.HasLineControl();
}

bool CQuilvaneDlg::DriveModemLines(ModemLines lines) {
  return m_bPortOpen != 0 && m_serial.SetModemLines(lines);
}

bool CQuilvaneDlg::DriveBreak(bool on) {
  return m_bPortOpen != 0 && m_serial.SetBreak(on);
}

void CQuilvaneDlg::ShowLineHint(std::u16string_view text) {
  m_editHint.SetWindowText(CString(text));
}

void CQuilvaneDlg::LineOptionsChanged() {
  // A typed rate stands for the list's: the list is greyed meanwhile.
  if (m_bPortOpen == 0) EnablePortSettings(TRUE);
}

void CQuilvaneDlg::ApplyLineControlToOpening() {
  CMySerialPort::LineControl control;
  control.flow = static_cast<SerialFlowControl>(m_lineControl.flowControl);
  control.lines = line::StandingLines(m_lineControl);
  control.keepLinesOnClose = m_lineControl.keepLinesOnClose != 0;
  if (m_lineStrip && m_lineStrip->CustomBaudRate() != 0) {
    m_nBaudRate = m_lineStrip->CustomBaudRate();
    control.rateMustBeTaken = true;
  }
  m_serial.SetLineControl(control);
}

void CQuilvaneDlg::ShowLineInForce() {
  if (!m_lineStrip) return;
  const SerialLineSettings asked = m_serial.RequestedLine();
  const std::optional<SerialLineSettings> inForce = m_serial.LineInForce();
  const SerialLineSettings shown = inForce.value_or(asked);
  m_lineStrip->PortOpened(m_serial.LastOpenPath() + " " + std::to_string(shown.baudRate) + " " +
                          LineFormatText(shown));
  if (inForce && BaudRateDiffers(asked.baudRate, inForce->baudRate)) {
    m_editHint.SetWindowText(u"驱动设置的波特率为 " +
                             DecodeUtf8(std::to_string(inForce->baudRate)) + u"（要求 " +
                             DecodeUtf8(std::to_string(asked.baudRate)) + u"）");
  }
}

LRESULT CQuilvaneDlg::OnCommLineState(WPARAM, LPARAM) {
  const std::vector<std::string> refusals = m_serial.TakeControlRefusals();
  const CMySerialPort::LineState state = m_serial.CurrentLineState();
  if (m_lineStrip) m_lineStrip->ShowModemStatus(state.known, state.status);
  if (!refusals.empty()) {
    m_editHint.SetWindowText(u"串口服务器未接受：" + DecodeUtf8(refusals.back()));
  }
  return 0;
}
