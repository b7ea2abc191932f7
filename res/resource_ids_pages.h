// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ids of the tab pages, the log settings dialog and the About box, and of
// their controls. Each dialog has its own namespace: several numbers repeat
// across dialogs under different names (1034 is a main-window label and the
// single-send page's insert help, 1001 is both the About version line and the
// help title), and IDOK/IDCANCEL belong to more than one dialog.
#include <array>

namespace res {

// Single-send page.
namespace tab1 {
inline constexpr int IDD_TAB1 = 129;
inline constexpr int IDC_CHECK_HEXSEND = 1026;
inline constexpr int IDC_EDIT_SENDTEXT = 1027;
inline constexpr int IDC_CHECK_INSERT = 1028;
inline constexpr int IDC_CHECK_AUTOSEND = 1029;
inline constexpr int IDC_EDIT_PERIOD = 1030;
inline constexpr int IDC_BTN_SEND = 1031;
inline constexpr int IDC_STATIC_PERIOD = 1032;
inline constexpr int IDC_EDIT_INSERT = 1033;
inline constexpr int IDC_STATIC_INSERTHELP = 1034;
}  // namespace tab1

// Multi-send page: ten rows of hex box, command edit, CR/LF box and send
// button; rows 0-4 form the left column, rows 5-9 the right one.
namespace tab2 {
inline constexpr int IDD_TAB2 = 130;
inline constexpr int kRowCount = 10;

inline constexpr int IDC_MULTI_HEX0 = 1046;
inline constexpr int IDC_MULTI_CMD0 = 1047;
inline constexpr int IDC_MULTI_SEND0 = 1048;
inline constexpr int IDC_MULTI_HEX1 = 1049;
inline constexpr int IDC_MULTI_CMD1 = 1050;
inline constexpr int IDC_MULTI_SEND1 = 1051;
inline constexpr int IDC_MULTI_HEX2 = 1052;
inline constexpr int IDC_MULTI_CMD2 = 1053;
inline constexpr int IDC_MULTI_SEND2 = 1054;
inline constexpr int IDC_MULTI_HEX3 = 1055;
inline constexpr int IDC_MULTI_CMD3 = 1056;
inline constexpr int IDC_MULTI_SEND3 = 1057;
inline constexpr int IDC_MULTI_HEX4 = 1058;
inline constexpr int IDC_MULTI_CMD4 = 1059;
inline constexpr int IDC_MULTI_SEND4 = 1060;
inline constexpr int IDC_MULTI_HEX5 = 1061;
inline constexpr int IDC_MULTI_CMD5 = 1062;
inline constexpr int IDC_MULTI_SEND5 = 1063;
inline constexpr int IDC_MULTI_HEX6 = 1064;
inline constexpr int IDC_MULTI_CMD6 = 1065;
inline constexpr int IDC_MULTI_SEND6 = 1066;
inline constexpr int IDC_MULTI_HEX7 = 1067;
inline constexpr int IDC_MULTI_CMD7 = 1068;
inline constexpr int IDC_MULTI_SEND7 = 1069;
inline constexpr int IDC_MULTI_HEX8 = 1070;
inline constexpr int IDC_MULTI_CMD8 = 1071;
inline constexpr int IDC_MULTI_SEND8 = 1072;
inline constexpr int IDC_MULTI_HEX9 = 1073;
inline constexpr int IDC_MULTI_CMD9 = 1074;
inline constexpr int IDC_MULTI_SEND9 = 1075;

inline constexpr int IDC_MULTI_FIRST = 1076;
inline constexpr int IDC_MULTI_LAST = 1077;
inline constexpr int IDC_MULTI_PREV = 1078;
inline constexpr int IDC_MULTI_NEXT = 1079;
inline constexpr int IDC_MULTI_HEXHEAD_L = 1080;
inline constexpr int IDC_MULTI_CMDHEAD_L = 1081;
inline constexpr int IDC_MULTI_HEXHEAD_R = 1082;
inline constexpr int IDC_MULTI_CMDHEAD_R = 1083;
inline constexpr int IDC_MULTI_PAGECOUNT = 1084;
inline constexpr int IDC_MULTI_PAGELABEL = 1085;
inline constexpr int IDC_MULTI_PAGE = 1086;
inline constexpr int IDC_MULTI_DIVIDER = 1087;

// The CR/LF boxes skip 1092.
inline constexpr int IDC_MULTI_CRLF0 = 1088;
inline constexpr int IDC_MULTI_CRLF1 = 1089;
inline constexpr int IDC_MULTI_CRLF2 = 1090;
inline constexpr int IDC_MULTI_CRLF3 = 1091;
inline constexpr int IDC_MULTI_CRLF4 = 1093;
inline constexpr int IDC_MULTI_CRLF5 = 1094;
inline constexpr int IDC_MULTI_CRLF6 = 1095;
inline constexpr int IDC_MULTI_CRLF7 = 1096;
inline constexpr int IDC_MULTI_CRLF8 = 1097;
inline constexpr int IDC_MULTI_CRLF9 = 1098;

inline constexpr int IDC_MULTI_CRLFHEAD_L = 1099;
inline constexpr int IDC_MULTI_CRLFHEAD_R = 1100;

// Per-row ids indexed by row, for code that handles the rows in a loop.
inline constexpr std::array<int, kRowCount> kRowHexIds = {
    IDC_MULTI_HEX0, IDC_MULTI_HEX1, IDC_MULTI_HEX2, IDC_MULTI_HEX3, IDC_MULTI_HEX4,
    IDC_MULTI_HEX5, IDC_MULTI_HEX6, IDC_MULTI_HEX7, IDC_MULTI_HEX8, IDC_MULTI_HEX9};
inline constexpr std::array<int, kRowCount> kRowCmdIds = {
    IDC_MULTI_CMD0, IDC_MULTI_CMD1, IDC_MULTI_CMD2, IDC_MULTI_CMD3, IDC_MULTI_CMD4,
    IDC_MULTI_CMD5, IDC_MULTI_CMD6, IDC_MULTI_CMD7, IDC_MULTI_CMD8, IDC_MULTI_CMD9};
inline constexpr std::array<int, kRowCount> kRowSendIds = {
    IDC_MULTI_SEND0, IDC_MULTI_SEND1, IDC_MULTI_SEND2, IDC_MULTI_SEND3, IDC_MULTI_SEND4,
    IDC_MULTI_SEND5, IDC_MULTI_SEND6, IDC_MULTI_SEND7, IDC_MULTI_SEND8, IDC_MULTI_SEND9};
inline constexpr std::array<int, kRowCount> kRowCrLfIds = {
    IDC_MULTI_CRLF0, IDC_MULTI_CRLF1, IDC_MULTI_CRLF2, IDC_MULTI_CRLF3, IDC_MULTI_CRLF4,
    IDC_MULTI_CRLF5, IDC_MULTI_CRLF6, IDC_MULTI_CRLF7, IDC_MULTI_CRLF8, IDC_MULTI_CRLF9};
}  // namespace tab2

// DGUS page.
namespace tab3 {
inline constexpr int IDD_TAB3 = 134;
inline constexpr int IDC_STATIC_DGUS_INS = 1033;
inline constexpr int IDC_EDIT_DGUS_INS = 1034;
inline constexpr int IDC_STATIC_DGUS_ADDR = 1035;
inline constexpr int IDC_EDIT_DGUS_ADDR = 1036;
inline constexpr int IDC_STATIC_DGUS_FRAME = 1038;
inline constexpr int IDC_STATIC_DGUS_NOTE = 1039;
inline constexpr int IDC_EDIT_DGUS_CONTENT = 1093;
inline constexpr int IDC_STATIC_DGUS_HEAD = 1094;
inline constexpr int IDC_EDIT_DGUS_HEAD = 1095;
inline constexpr int IDC_BTN_DGUS_VERSION = 1096;
inline constexpr int IDC_BTN_DGUS_SWITCH = 1097;
inline constexpr int IDC_COMBO_DGUS_SCREEN = 1098;
inline constexpr int IDC_STATIC_DGUS_SCREEN = 1099;
inline constexpr int IDC_BTN_DGUS_CLEARCURVE = 1100;
inline constexpr int IDC_CHECK_DGUS_DECVALUE = 1101;
inline constexpr int IDC_STATIC_DGUS_HLINE = 1102;
inline constexpr int IDC_STATIC_DGUS_VLINE = 1103;
inline constexpr int IDC_BTN_DGUS_NEXT = 1104;
inline constexpr int IDC_BTN_DGUS_PREV = 1105;
inline constexpr int IDC_BTN_DGUS_SEND = 1106;

// The screen list holds one item per screen number; item index = screen.
inline constexpr int kScreenCount = 256;
}  // namespace tab3

// Help page.
namespace help {
inline constexpr int IDD_HELP = 136;
inline constexpr int IDC_HELP_TITLE = 1001;
inline constexpr int IDC_HELP_NOTICE = 1005;
inline constexpr int IDC_HELP_ICON = 1104;
inline constexpr int IDC_EDIT_HELPTEXT = 1105;
}  // namespace help

// Log settings dialog.
namespace log_dlg {
inline constexpr int IDD_LOG = 132;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_EDIT_LOGFILE = 1089;
inline constexpr int IDC_BTN_LOGBROWSE = 1090;
inline constexpr int IDC_EDIT_LOGHEAD = 1092;
}  // namespace log_dlg

// About box.
namespace about {
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDOK = 1;
inline constexpr int IDC_ABOUT_VERSION = 1001;
inline constexpr int IDC_ABOUT_RIGHTS = 1002;
inline constexpr int IDC_ABOUT_BUILD = 1003;
inline constexpr int IDC_ABOUT_FEEDBACK = 1004;
inline constexpr int IDC_ABOUT_NOTICE = 1005;
inline constexpr int IDC_ABOUT_RESERVED = 1006;
}  // namespace about

}  // namespace res
