// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: port settings and the open/close button, the receive area
// with its buttons and counters, the sent counter, the hint line and the tab
// control with the four pages. It owns the serial engine and receives its
// WM_COMM_RXDATA notification.
//
// The class's members are defined in these files:
//   app/quilvane_dlg.cpp          start-up, tab switching, timers, system menu, destruction
//   app/open_close.cpp            the open/close button
//   app/page_host_calls.cpp       what the pages ask of the window (send::PageHost)
//   app/line_strip_calls.cpp      the line strip: what it asks of the window, the line's state
//   app/port_watch.cpp            the port list, the device going away and coming back
//   app/file_transfer_calls.cpp   sending a file: the menu items, the transfer's thread and window
//   app/lend_calls.cpp            the port lent to another program and reclaimed (app::LendHost)
//   app/xmodem_calls.cpp          XMODEM and YMODEM: the files, options, overwrite question
//   receive/receive_display.cpp   the receive display: WM_COMM_RXDATA, pause, clear
//   receive/receive_view.cpp      the receive area's options in its context menu
//   layout/main_window_size.cpp   the size handler (controls and pages) and the minimum size
//   receive/receive_log.cpp       the receive log: its settings, on/off, the log step
//   settings/load_settings.cpp    loading the settings file at start-up
//   settings/save_settings.cpp    saving the settings file at destruction
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/help_diag.h"
#include "app/lend_host.h"
#include "app/lend_service.h"
#include "dgus/tab3_diag.h"
#include "files/transfer_job.h"
#include "files/transfer_progress_window.h"
#include "files/window_question.h"
#include "layout/resize_layout.h"
#include "line/line_strip.h"
#include "platform/file.h"
#include "platform/gui/dialog_layer.h"
#include "platform/serial/ports/com_ports.h"
#include "platform/serial/ports/device_folder_watch.h"
#include "platform/serial/remote/remote_port_watch.h"
#include "plot/plot_window.h"
#include "receive/log_diag.h"
#include "receive/log_header.h"
#include "receive/log_writer.h"
#include "receive/receive_text.h"
#include "send/page_host.h"
#include "send/tab1_diag.h"
#include "send/tab2_diag.h"
#include "serial/my_serial_port.h"
#include "settings/line_control_keys.h"
#include "settings/receive_view_keys.h"
#include "settings/transfer_keys.h"
#include "transfer/engine_link.h"
#include "transfer/raw_send.h"

// Set once the main window's controls are registered with its layout; the
// size handler moves the pages only then.
extern int g_bPagesReady;

// Posted by the device watch when serial devices may have come or gone.
constexpr unsigned WM_DEVICES_CHANGED = platform::WM_USER + 3;

class CQuilvaneDlg : public platform::CDialog,
                     private send::PageHost,
                     private line::LineStripHost,
                     private app::LendHost {
 public:
  CQuilvaneDlg();

  // Where OnInitDialog learns the serial ports present (tests narrow it to
  // the mapped ports).
  static std::vector<platform::SerialPortEntry> (*s_pfnListPorts)();
  // False when no list of ports can be had at all (then a box says so).
  static bool (*s_pfnPortListReadable)();
  // The folder where the system makes device nodes; watched for devices that
  // come and go, together with the folders of the listed devices.
  static const char* s_pszDeviceFolder;

  // Members in declared order. The pages reach m_bPortOpen, m_serial,
  // m_editTxCount, m_editHint, the clock fields and the timed-send timer
  // through send::PageHost only.
  CResizeLayout m_layout;
  platform::HICON m_hIcon;
  platform::CTabCtrl m_tabPages;
  CTab1Diag m_pageSingle;
  CTab2Diag m_pageMulti;
  CTab3Diag m_pageDgus;
  CHelpDiag m_pageHelp;
  platform::CRect m_rcInitial;
  platform::CComboBox m_comboPort, m_comboBaud, m_comboDataBits, m_comboStopBits, m_comboParity;
  int m_bPortOpen = 0;
  CMySerialPort m_serial;
  int m_nPortNumber = 0;
  int m_nBaudRate = 0;
  int m_nDataBits = 0;
  int m_nStopBitsIndex = 0;
  char m_chParity = 0;
  platform::CEdit m_editHint;
  int m_bPaused = 0;
  int m_nRxCount = 0;
  platform::CEdit m_editRxCount;
  CLogDiag m_logDialog;
  platform::CFile m_logFile;
  // What goes into m_logFile and when it reaches the disk.
  receive::ReceiveLogWriter m_logWriter{m_logFile};
  int m_bLogging = 0;
  platform::CString m_strLogHeader;
  platform::CString m_strLogFileName;
  char m_szLogHeaderAnsi[receive::kLogHeaderAnsiSize] = {};
  int m_nClockTimerId = 0;
  std::string m_strIniPath;  // a file path: bytes, as the file system takes them
  int m_nYear = 0, m_nMonth = 0, m_nDay = 0, m_nHour = 0, m_nMinute = 0, m_nSecond = 0;
  platform::CEdit m_editTxCount;
  int m_bHexDisplay = 0;
  int m_nCurTab = 0;
  int m_nAutoSendTimerId = 0;
  platform::CString m_strRecvText;
  int m_nLogLineSeq = 0;
  // The ports as last listed, and the hint that listing wrote: later
  // listings rewrite the hint only while it still shows that text.
  std::vector<platform::SerialPortEntry> m_listedPorts;
  platform::CString m_strListedHint;
  platform::DeviceFolderWatch m_deviceWatch;
  // After the device went away: the COM number to open again when its
  // device is back (0: none), and whether that happens by itself.
  int m_nReplugPort = 0;
  bool m_bAutoReopen = true;
  // A port on a serial server is awaited by connect attempts (no folder
  // tells of a server coming back).
  platform::RemotePortWatch m_serverWatch;
  // The receive area's options, kept in a section of our own of the settings
  // file (m_bReceiveViewStored: the file holds it), and the text they make.
  settings::ReceiveViewOptions m_receiveView;
  bool m_bReceiveViewStored = false;
  receive::ReceiveText m_receiveText;
  // The line strip's settings, kept in a section of our own of the settings
  // file (m_bLineControlStored: the file holds it), and the strip.
  settings::LineControlOptions m_lineControl;
  bool m_bLineControlStored = false;
  std::unique_ptr<line::CLineStrip> m_lineStrip;
  // The plot window, made at its first opening as a window of the dialog's
  // own (a modal dialog blocks every other window), and its state as the
  // settings file keeps it (m_bPlotStored: the file holds it).
  QPointer<plot::PlotWindow> m_plot;
  plot::PlotOptions m_plotOptions;
  bool m_bPlotStored = false;
  // The file transfer under way (at most one), its link over m_serial and
  // its window; the raw send's pause as last chosen.
  std::unique_ptr<files::TransferJob> m_transfer;
  transfer::EngineLink* m_pTransferLink = nullptr;
  QPointer<files::TransferProgressWindow> m_transferWindow;
  transfer::RawSendOptions m_rawSendOptions;
  // The port lent to another program (0: none), its device, and the port
  // settings' selections it had, for its reopening; the window's answer to
  // lends on the session bus.
  int m_nLentPort = 0;
  std::string m_strLentPath;
  std::array<int, 5> m_lentSelections{};
  std::unique_ptr<app::LendService> m_lendService;
  // XMODEM and YMODEM: the choices as the settings file keeps them
  // (m_bTransferStored: the file holds them), and the questions a receive
  // puts to the user from its thread.
  settings::TransferOptions m_transferOptions;
  bool m_bTransferStored = false;
  std::unique_ptr<files::WindowQuestion> m_transferQuestion;

 protected:
  platform::BOOL OnInitDialog() override;
  void DoDataExchange(platform::CDataExchange* pDX) override;
  bool OnMessage(const platform::Message& msg, platform::LRESULT& result) override;

 private:
  // Handlers, in the order of the message map.
  void OnSysCommand(platform::UINT nID, platform::LPARAM lParam);
  void OnSize(platform::UINT nType, int cx, int cy);
  void OnTcnSelchangeTabPages(platform::NMHDR* pNMHDR, platform::LRESULT* pResult);
  void OnGetMinMaxInfo(platform::MINMAXINFO* lpMMI);
  void OnBnClickedOpenPort();
  platform::LRESULT OnCommRxData(platform::WPARAM wParam, platform::LPARAM lParam);
  void OnBnClickedPause();
  void OnDestroy();
  void OnBnClickedClear();
  void OnBnClickedLogSet();
  void OnBnClickedLog();
  void OnTimer(platform::UINT_PTR nIDEvent);
  platform::LRESULT OnCommHangUp(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnDevicesChanged(platform::WPARAM wParam, platform::LPARAM lParam);
  void OnCbnSelchangePort();
  platform::LRESULT OnCommLineState(platform::WPARAM wParam, platform::LPARAM lParam);

  // Lists the ports present: the tooltip always, the hint line at start-up
  // and whenever it still shows the previous listing.
  void ListSerialPortsInHint(bool atStart);
  // Watches the device folder and the folders of the listed devices.
  void WatchDeviceFolders();
  // The device of m_nReplugPort is back: opens it as the button would.
  void ReopenReturnedPort();
  // After the port at `path` closed by itself: awaits its device (or server)
  // when it can come back and reopening by itself is on; true when it does.
  bool AwaitReturnOf(const std::string& path);
  // The device path COM<number> has now, as last listed or mapped.
  std::string ListedPath(int number) const;
  // The line the port settings read last ask for.
  platform::SerialLineSettings RequestedLine() const;
  // send::PageHost, for the pages.
  bool PortOpen() const override;
  platform::ClockFields Clock() const override;
  int Transmit(std::span<const std::uint8_t> bytes) override;
  bool TransmitPending() const override;
  void ShowSentTotal(int total) override;
  void ShowHint(std::u16string_view text) override;
  void StartTimedSend(unsigned periodMs) override;
  void StopTimedSend() override;
  // line::LineStripHost, for the line strip.
  bool PortHasModemLines() const override;
  bool PortCanBreak() const override;
  bool DriveModemLines(platform::ModemLines lines) override;
  bool DriveBreak(bool on) override;
  void ShowLineHint(std::u16string_view text) override;
  void LineOptionsChanged() override;
  // app::LendHost, for the lend service.
  bool ReleasePort(const std::string& port) override;
  bool ReclaimPort(const std::string& port) override;
  std::string HeldPortName() const override;
  std::string HeldPortDevice() const override;
  // The combos' selections of the port settings, and set back.
  std::array<int, 5> PortSelections() const;
  void SelectPortSettings(const std::array<int, 5>& selections);
  // Makes the strip (LoadSettings read its settings) and shows it unless
  // the user hid it; the window grows by its height.
  void SetUpLineStrip();
  void ShowLineStrip(bool shown);
  // The strip's flow control, lines and typed rate into the engine and the
  // opening's members, before an opening.
  void ApplyLineControlToOpening();
  // After an opening: the line in force on the strip, and a hint where the
  // driver made another rate than the one asked.
  void ShowLineInForce();

  // File transfers: the single-send edit's menu items and the shortcut.
  void SetUpFileTransfers();
  void SendFileRaw();
  void StartRawSend(std::unique_ptr<transfer::FileSource> source, transfer::RawSendOptions options);
  void SendFileXmodem(bool ymodem);
  void ReceiveFileXmodem(bool ymodem);
  // False, after telling the user why, when no transfer may begin now: one
  // runs (its window comes to the front) or the port is closed; with
  // `binary`, XON/XOFF flow control is in force.
  bool MayBeginTransfer(bool binary);
  // A new progress window (m_transferWindow), and showing it centred on the
  // main window once its choices are set.
  files::TransferProgressWindow* OpenTransferWindow(
      const std::u16string& caption, files::TransferProgressWindow::Direction direction);
  void PresentTransferWindow();
  // Starts `session` on its thread over the engine; protocols read the
  // engine's tap, a raw send leaves the receive area as it is.
  void StartTransfer(files::TransferJob::FileEnds ends, std::unique_ptr<transfer::Session> session,
                     transfer::EngineLink::Input input);
  // Transfer's thread: asks whether `name` in the receive folder is replaced.
  bool AskOverwrite(const std::string& name);
  // On the window thread, from the transfer's reports.
  void OnTransferReport(const files::JobReport& report);
  // What the transfer sent and received into the counters.
  void CountTransferBytes();
  // The port closes or the window goes: the transfer ends with `why` and its
  // thread is joined before the engine's threads stop.
  void EndTransfer(const std::string& why);

  // The clock timer, which keeps the clock fields current.
  void StartClock();
  // Kills the timer `timerId` names, if any, and sets it to 0.
  void StopTimer(int& timerId);
  // The four pages in tab order: single send, multi send, DGUS, help.
  static constexpr int kTabCount = 4;
  std::array<platform::CDialog*, kTabCount> Pages();
  void ShowPage(int index);
  // The settings file at m_strIniPath: every section read once at start-up
  // (the windows' fields only when the file exists), saved always.
  void LoadSettings();
  void SaveSettings();
  // Applies the receive area's options (LoadSettings read them) and offers
  // them in its context menu.
  void SetUpReceiveView();
  void ApplyReceiveView();
  platform::CMenu ReceiveViewMenu() const;
  void OnReceiveViewItem(platform::UINT_PTR id);
  void OpenPort();
  // Opens with the members' settings and shows the port open; false (and
  // nothing changed) when the port cannot be opened.
  bool TryOpenPort();
  // Reads the combos into the members the opening uses.
  void ReadPortRequest();
  void ClosePort();
  void EnablePortSettings(platform::BOOL enable);
  // The log step: a batch of received bytes, in the order they arrived.
  // False when the log could not be written.
  bool LogReceivedBytes(std::string_view bytes);
  // Logging stops: the file is synced and closed. A log that could not be
  // written whole is reported once the running handler has returned.
  void CloseLogFile();
  // After a failed write: logging stops as unchecking stops it.
  void StopLoggingAfterWriteFailure();

  static const platform::MessageMapEntry<CQuilvaneDlg> kMessageMap[];
};
