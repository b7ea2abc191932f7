// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h): the
// port lent to another program (a flasher) and taken back, as the lend
// service asks (app::LendHost).
#include "app/quilvane_dlg.h"
#include "platform/serial/ports/port_identity.h"

using namespace platform;

bool CQuilvaneDlg::ReleasePort(const std::string& port) {
  // An open port, or one awaited after an unplug: the wait would take the
  // device from the program it is lent to as soon as it comes back.
  const bool open = m_bPortOpen != 0;
  const int number = open ? m_nPortNumber : m_nReplugPort;
  if (number == 0) return false;
  const std::string path = open ? m_serial.LastOpenPath() : ListedPath(number);
  if (!NamesPort(port, number, path)) return false;
  // The combos show the settings in force while the port is open; while it
  // is awaited, those it will open with.
  m_lentSelections = PortSelections();
  if (open) ClosePort();
  m_nReplugPort = 0;
  m_serverWatch.Stop();
  m_nLentPort = number;
  m_strLentPath = path;
  m_editHint.SetWindowText(u"串口已借出");
  return true;
}

bool CQuilvaneDlg::ReclaimPort(const std::string& port) {
  // Opened by the user meanwhile, or another port chosen: the lend is over.
  if (m_nLentPort == 0 || m_bPortOpen != 0) return false;
  if (!NamesPort(port, m_nLentPort, m_strLentPath)) return false;
  // The same path the open button takes, with the settings of the lending.
  SelectPortSettings(m_lentSelections);
  UpdateData(TRUE);
  ReadPortRequest();
  const std::string path = m_strLentPath;
  m_nLentPort = 0;
  if (TryOpenPort()) {
    m_editHint.SetWindowText(u"串口已收回");
    return true;
  }
  // A board on native USB may still be coming back from its reset; the
  // engine has said why on standard error, and no box holds up a script.
  m_editHint.SetWindowText(AwaitReturnOf(path) ? u"串口已断开" : u"串口已经关闭");
  return false;
}

std::string CQuilvaneDlg::HeldPortName() const {
  return m_bPortOpen != 0 ? "COM" + std::to_string(m_nPortNumber) : std::string();
}

std::string CQuilvaneDlg::HeldPortDevice() const {
  return m_bPortOpen != 0 ? m_serial.LastOpenPath() : std::string();
}

std::array<int, 5> CQuilvaneDlg::PortSelections() const {
  return {m_comboPort.GetCurSel(), m_comboBaud.GetCurSel(), m_comboDataBits.GetCurSel(),
          m_comboStopBits.GetCurSel(), m_comboParity.GetCurSel()};
}

void CQuilvaneDlg::SelectPortSettings(const std::array<int, 5>& selections) {
  CComboBox* const combos[] = {&m_comboPort, &m_comboBaud, &m_comboDataBits, &m_comboStopBits,
                               &m_comboParity};
  for (size_t i = 0; i < selections.size(); ++i) combos[i]->SetCurSel(selections[i]);
}
