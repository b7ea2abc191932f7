// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ids of the main window, its controls, its system-menu command, its string
// and the application icon. The pages, the log settings dialog and the About
// box keep theirs in resource_ids_pages.h.

namespace res {

inline constexpr int IDR_MAINFRAME = 128;  // the application icon
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;

inline constexpr int IDD_MAIN_DIALOG = 102;

inline constexpr int IDC_EDIT_RECV = 1007;
inline constexpr int IDC_CHECK_HEXDISP = 1008;
inline constexpr int IDC_BTN_PAUSE = 1009;
inline constexpr int IDC_BTN_CLEAR = 1010;
inline constexpr int IDC_CHECK_LOG = 1011;
inline constexpr int IDC_BTN_LOGSET = 1012;
inline constexpr int IDC_COMBO_PORT = 1014;
inline constexpr int IDC_COMBO_BAUD = 1016;
inline constexpr int IDC_COMBO_DATABITS = 1018;
inline constexpr int IDC_COMBO_STOPBITS = 1020;
inline constexpr int IDC_COMBO_PARITY = 1022;
inline constexpr int IDC_BTN_OPEN = 1023;
inline constexpr int IDC_TAB_PAGES = 1025;
inline constexpr int IDC_EDIT_TXCOUNT = 1045;
inline constexpr int IDC_EDIT_RXCOUNT = 1046;
inline constexpr int IDC_EDIT_HINT = 1047;

// Labels and lines of the main window; the code addresses them only through
// the anchoring table.
inline constexpr int IDC_MAIN_LINE_TOP = 1002;
inline constexpr int IDC_MAIN_LABEL_PORT = 1013;
inline constexpr int IDC_MAIN_LABEL_BAUD = 1015;
inline constexpr int IDC_MAIN_LABEL_DATABITS = 1017;
inline constexpr int IDC_MAIN_LABEL_STOPBITS = 1019;
inline constexpr int IDC_MAIN_LABEL_PARITY = 1021;
inline constexpr int IDC_MAIN_LABEL_PORTOP = 1024;
inline constexpr int IDC_MAIN_LABEL_RECV = 1034;
inline constexpr int IDC_MAIN_LABEL_CONFIG = 1035;
inline constexpr int IDC_MAIN_LABEL_SEND = 1036;
inline constexpr int IDC_MAIN_LABEL_HINT = 1037;
inline constexpr int IDC_MAIN_LINE_LEFT = 1038;
inline constexpr int IDC_MAIN_LINE_MIDDLE = 1039;
inline constexpr int IDC_MAIN_LINE_VMIDDLE = 1042;
inline constexpr int IDC_MAIN_LINE_RIGHT = 1044;

// The main window's two timers.
inline constexpr unsigned IDT_CLOCK = 1;
inline constexpr unsigned IDT_AUTOSEND = 2;

}  // namespace res
