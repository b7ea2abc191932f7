// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg; the list of its files is in
// app/quilvane_dlg.h): start-up, tab switching, timers, the system menu and
// destruction.
#include "app/quilvane_dlg.h"

#include "app/about_dlg.h"
#include "layout/anchor_tables.h"
#include "layout/dialog_layout.h"
#include "platform/clock.h"
#include "platform/program_path.h"
#include "platform/serial/ports/com_ports.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "res/strings.h"
#include "res/templates.h"

using namespace platform;
using namespace res;

int g_bPagesReady = 0;

std::vector<SerialPortEntry> (*CQuilvaneDlg::s_pfnListPorts)() =
    static_cast<std::vector<SerialPortEntry> (*)()>(&ListSerialPorts);
bool (*CQuilvaneDlg::s_pfnPortListReadable)() = &SerialPortListReadable;
const char* CQuilvaneDlg::s_pszDeviceFolder = "/dev";

const MessageMapEntry<CQuilvaneDlg> CQuilvaneDlg::kMessageMap[] = {
    {WM_SYSCOMMAND, 0, &CQuilvaneDlg::OnSysCommand},
    {WM_SIZE, 0, &CQuilvaneDlg::OnSize},
    {TCN_SELCHANGE, IDC_TAB_PAGES, &CQuilvaneDlg::OnTcnSelchangeTabPages},
    {WM_GETMINMAXINFO, 0, &CQuilvaneDlg::OnGetMinMaxInfo},
    {BN_CLICKED, IDC_BTN_OPEN, &CQuilvaneDlg::OnBnClickedOpenPort},
    {WM_COMM_RXDATA, 0, &CQuilvaneDlg::OnCommRxData},
    {BN_CLICKED, IDC_BTN_PAUSE, &CQuilvaneDlg::OnBnClickedPause},
    {WM_DESTROY, 0, &CQuilvaneDlg::OnDestroy},
    {BN_CLICKED, IDC_BTN_CLEAR, &CQuilvaneDlg::OnBnClickedClear},
    {BN_CLICKED, IDC_BTN_LOGSET, &CQuilvaneDlg::OnBnClickedLogSet},
    {BN_CLICKED, IDC_CHECK_LOG, &CQuilvaneDlg::OnBnClickedLog},
    {WM_TIMER, 0, &CQuilvaneDlg::OnTimer},
    {WM_COMM_HANGUP, 0, &CQuilvaneDlg::OnCommHangUp},
    {WM_DEVICES_CHANGED, 0, &CQuilvaneDlg::OnDevicesChanged},
    {CBN_SELCHANGE, IDC_COMBO_PORT, &CQuilvaneDlg::OnCbnSelchangePort},
    {WM_COMM_LINESTATE, 0, &CQuilvaneDlg::OnCommLineState},
};

bool CQuilvaneDlg::OnMessage(const Message& msg, LRESULT& result) {
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

CQuilvaneDlg::CQuilvaneDlg()
    : CDialog(kMainDialogTemplate),
      m_hIcon(ApplicationIcon()),
      m_pageSingle(*this),
      m_pageMulti(*this),
      m_pageDgus(*this) {}

void CQuilvaneDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TAB_PAGES, m_tabPages);
  DDX_Control(pDX, IDC_COMBO_PORT, m_comboPort);
  DDX_Control(pDX, IDC_COMBO_BAUD, m_comboBaud);
  DDX_Control(pDX, IDC_COMBO_DATABITS, m_comboDataBits);
  DDX_Control(pDX, IDC_COMBO_STOPBITS, m_comboStopBits);
  DDX_Control(pDX, IDC_COMBO_PARITY, m_comboParity);
  DDX_Control(pDX, IDC_EDIT_HINT, m_editHint);
  DDX_Control(pDX, IDC_EDIT_RXCOUNT, m_editRxCount);
  DDX_Control(pDX, IDC_EDIT_TXCOUNT, m_editTxCount);
  DDX_Check(pDX, IDC_CHECK_HEXDISP, m_bHexDisplay);
  DDX_Text(pDX, IDC_EDIT_RECV, m_strRecvText);
}

BOOL CQuilvaneDlg::OnInitDialog() {
  // Base initialisation (binds the controls, exchanges into them).
  CDialog::OnInitDialog();

  // The system menu's About item.
  const CString about(LoadResString(IDS_ABOUTBOX));
  if (!about.empty()) {
    CMenu* systemMenu = GetSystemMenu(FALSE);
    systemMenu->AppendMenu(MF_SEPARATOR);
    systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
  }

  // Icons. Title.
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  SetWindowText(u"Quilvane （岚雀串口）v" + CString(APP_VERSION) + u", 更完美的串口助手工具");

  // Tab items.
  static constexpr std::u16string_view kTabTexts[kTabCount] = {u"单项发送", u"多项发送",
                                                               u"DGUS调试", u"软件说明"};
  for (int i = 0; i < kTabCount; ++i) m_tabPages.InsertItem(i, CString(kTabTexts[i]));

  // The anchoring layout of the main window's controls.
  layout::RegisterDialog(m_layout, *this, layout::kMainAnchors,
                         [this] { return m_lineStrip ? m_lineStrip->ReservedHeight() : 0; });
  g_bPagesReady = 1;

  // Pages, hidden, as children of the tab control. The page rectangle.
  const CRect page = layout::PageRectangle(m_tabPages);
  for (CDialog* pageDialog : Pages()) {
    pageDialog->Create(&m_tabPages);
    pageDialog->MoveWindow(page, TRUE);
  }

  // Default selections.
  m_comboPort.SetCurSel(0);
  m_comboBaud.SetCurSel(3);
  m_comboDataBits.SetCurSel(0);
  m_comboStopBits.SetCurSel(0);
  m_comboParity.SetCurSel(0);

  // Reset state.
  m_bPortOpen = 0;
  m_bPaused = 0;
  m_nRxCount = 0;
  m_bLogging = 0;
  m_szLogHeaderAnsi[0] = 0;
  m_strLogFileName.clear();
  m_strLogHeader.clear();

  // The clock timer.
  StartClock();
  m_nAutoSendTimerId = 0;

  // The settings file, every section of it, then the page of the saved tab
  // (without a file, the single-send page).
  m_strIniPath = SettingsFilePath();
  LoadSettings();
  ShowPage(m_nCurTab);
  SetUpReceiveView();
  SetUpLineStrip();
  SetUpFileTransfers();

  // The serial ports present, and from now on the devices that come and go.
  m_deviceWatch.Start(this, WM_DEVICES_CHANGED);
  ListSerialPortsInHint(true);

  // Other programs may borrow the port over the session bus (--lend).
  m_lendService = std::make_unique<app::LendService>(static_cast<app::LendHost&>(*this));

  // Counters.
  m_editTxCount.SetWindowText(u"0");
  m_editRxCount.SetWindowText(u"0");
  m_nLogLineSeq = 0;

  // Show, centre, and keep the opening rectangle: the client area's, since on
  // Linux the window manager, not the window, owns the frame around it.
  ShowWindow(SW_SHOWNORMAL);
  CenterWindow();
  GetClientRect(&m_rcInitial);
  return TRUE;
}

std::array<CDialog*, CQuilvaneDlg::kTabCount> CQuilvaneDlg::Pages() {
  return {&m_pageSingle, &m_pageMulti, &m_pageDgus, &m_pageHelp};
}

void CQuilvaneDlg::ShowPage(int index) {
  const std::array<CDialog*, kTabCount> pages = Pages();
  if (index < 0 || index >= kTabCount) index = 0;
  for (int i = 0; i < kTabCount; ++i) pages[i]->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
}

void CQuilvaneDlg::OnTcnSelchangeTabPages(NMHDR*, LRESULT* pResult) {
  m_nCurTab = m_tabPages.GetCurSel();
  ShowPage(m_nCurTab);
  *pResult = 0;
}

void CQuilvaneDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == IDT_CLOCK) {
    const ClockFields now = ReadLocalClock();
    m_nYear = now.year;
    m_nMonth = now.month;
    m_nDay = now.day;
    m_nHour = now.hour;
    m_nMinute = now.minute;
    m_nSecond = now.second;
  } else if (nIDEvent == IDT_AUTOSEND) {
    m_pageSingle.OnBnClickedSend();
  } else {
    KillTimer(nIDEvent);
  }
  CDialog::OnTimer(nIDEvent);
}

void CQuilvaneDlg::StartClock() {
  constexpr unsigned kClockPeriodMs = 1000;
  m_nClockTimerId = static_cast<int>(SetTimer(IDT_CLOCK, kClockPeriodMs));
}

void CQuilvaneDlg::StopTimer(int& timerId) {
  if (timerId == 0) return;
  KillTimer(static_cast<UINT_PTR>(timerId));
  timerId = 0;
}

void CQuilvaneDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
    return;
  }
  CDialog::OnSysCommand(nID, lParam);
}

void CQuilvaneDlg::OnDestroy() {
  CDialog::OnDestroy();
  m_lendService.reset();
  m_nLentPort = 0;
  m_deviceWatch.Stop();
  m_serverWatch.Stop();
  m_nReplugPort = 0;
  StopTimer(m_nClockTimerId);
  StopTimer(m_nAutoSendTimerId);
  if (m_bLogging) CloseLogFile();
  EndTransfer("程序退出");
  if (m_bPaused) {
    m_serial.ResumeThreads();
    m_bPaused = 0;
  }
  m_serial.ClosePort();
  UpdateData(TRUE);
  SaveSettings();
}
