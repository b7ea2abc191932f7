// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h): the
// list of ports as devices come and go, the device going away while the port
// is open, and the port opened again when its device is back.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/port_list.h"
#include "app/quilvane_dlg.h"
#include "platform/serial/protocol/remote_port_url.h"
#include "serial/line_setting_tables.h"

using namespace platform;

namespace {

bool SameListing(const std::vector<SerialPortEntry>& a, const std::vector<SerialPortEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const SerialPortEntry& x, const SerialPortEntry& y) {
                      return x.number == y.number && x.devicePath == y.devicePath &&
                             x.description == y.description;
                    });
}

bool PathExists(const std::string& path) {
  return !path.empty() && access(path.c_str(), F_OK) == 0;
}

// A pseudo-terminal that hung up never comes back: its number goes to the
// next pseudo-terminal any program opens. A link to one is awaited.
bool CanComeBack(const std::string& path) {
  return !path.starts_with("/dev/pts/");
}

}  // namespace

void CQuilvaneDlg::ListSerialPortsInHint(bool atStart) {
  // The ports present stand for the values of the registry's port list; a
  // tty folder that cannot be read, with no port mapped either, is the
  // machine without that key (a container or chroot without /sys may still
  // map its ports by name).
  const std::vector<SerialPortEntry> ports = s_pfnListPorts();
  if (atStart && ports.empty() && !s_pfnPortListReadable()) {
    AfxMessageBox(u"错误：无法打开有关的hKEY");
    m_editHint.SetWindowText(u"");
    return;
  }
  if (!atStart && SameListing(ports, m_listedPorts)) return;
  const CString hint =
      ports.empty() ? CString(u"当前系统中没有串口") : app::FormatPortListHint(ports);
  // A later listing does not cover what the window has said since.
  if (atStart || m_editHint.GetWindowText() == m_strListedHint) {
    m_editHint.SetWindowText(hint);
    m_strListedHint = hint;
  }
  m_comboPort.SetToolTip(app::FormatPortToolTip(ports));
  m_listedPorts = ports;
  WatchDeviceFolders();
}

void CQuilvaneDlg::WatchDeviceFolders() {
  m_deviceWatch.Watch(s_pszDeviceFolder);
  // Mapped devices and links to them may live anywhere, and are listed only
  // while they are there; ports on serial servers live in no folder.
  const std::string map = CombinedPortMap(std::getenv("QUILVANE_PORTS"));
  for (const auto& ports : {m_listedPorts, MappedPorts(map.c_str())}) {
    for (const SerialPortEntry& port : ports) {
      if (IsRemotePortUrl(port.devicePath)) continue;
      m_deviceWatch.Watch(std::filesystem::path(port.devicePath).parent_path().string());
    }
  }
}

LRESULT CQuilvaneDlg::OnCommHangUp(WPARAM, LPARAM) {
  // A notice of an opening the user has closed since means nothing now.
  if (m_bPortOpen == 0 || !m_serial.LineHungUp()) return 0;
  const std::string path = m_serial.LastOpenPath();
  ReportSystemError(path, m_serial.HangUpReason());
  ClosePort();
  m_editHint.SetWindowText(u"串口已断开");
  AwaitReturnOf(path);
  return 0;
}

bool CQuilvaneDlg::AwaitReturnOf(const std::string& path) {
  if (!m_bAutoReopen || !CanComeBack(path)) return false;
  m_nReplugPort = m_nPortNumber;
  if (IsRemotePortUrl(path)) m_serverWatch.Start(this, WM_DEVICES_CHANGED, path, RequestedLine());
  return true;
}

std::string CQuilvaneDlg::ListedPath(int number) const {
  const auto listed =
      std::find_if(m_listedPorts.begin(), m_listedPorts.end(),
                   [number](const SerialPortEntry& port) { return port.number == number; });
  return listed != m_listedPorts.end() ? listed->devicePath : ResolveComDevice(number);
}

SerialLineSettings CQuilvaneDlg::RequestedLine() const {
  return {m_nBaudRate, m_nDataBits, serial::ParityFromLetter(m_chParity),
          serial::StopBitsFromIndex(m_nStopBitsIndex)};
}

LRESULT CQuilvaneDlg::OnDevicesChanged(WPARAM, LPARAM) {
  m_deviceWatch.Acknowledge();
  ListSerialPortsInHint(false);
  // An open port whose node is removed hears of it from the engine: the
  // kernel hangs the tty up first, and the bytes read before still count.
  if (m_bPortOpen == 0 && m_nReplugPort != 0) ReopenReturnedPort();
  return 0;
}

void CQuilvaneDlg::ReopenReturnedPort() {
  // The port's number stays with its device (a USB adapter by its serial
  // number), so the device is back when its number lists a path that exists,
  // or a server that takes connections again.
  const auto listed =
      std::find_if(m_listedPorts.begin(), m_listedPorts.end(),
                   [this](const SerialPortEntry& port) { return port.number == m_nReplugPort; });
  if (listed == m_listedPorts.end()) return;
  const std::string path = listed->devicePath;
  const bool remote = IsRemotePortUrl(path);
  if (remote ? !m_serverWatch.Reached() : !PathExists(path)) return;
  // The settings the combos show now; the port combo has not changed, or
  // the wait would have ended.
  UpdateData(TRUE);
  ReadPortRequest();
  if (m_nPortNumber != m_nReplugPort) {
    m_nReplugPort = 0;
    m_serverWatch.Stop();
    return;
  }
  // The watch opened the server's port with the line the combos showed
  // then; another line is agreed on its thread too, never on this one.
  if (remote && m_serverWatch.Line() != RequestedLine()) {
    m_serverWatch.Start(this, WM_DEVICES_CHANGED, path, RequestedLine());
    return;
  }
  // Not yet openable (udev may not have handed the node to its group yet):
  // the next change tries again; a server's port, the watch once more, with
  // its back-off going on.
  if (!TryOpenPort()) {
    if (remote) m_serverWatch.Start(this, WM_DEVICES_CHANGED, path, RequestedLine());
    return;
  }
  m_editHint.SetWindowText(u"串口已重新连接");
}

void CQuilvaneDlg::OnCbnSelchangePort() {
  m_nReplugPort = 0;
  m_serverWatch.Stop();
  m_nLentPort = 0;  // another port chosen: the lent one is not taken back
}
