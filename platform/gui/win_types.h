// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names the window code is written with: integer types, rectangles,
// message and notification numbers, show commands and dialog results.
#include <cstdint>
#include <string>

#include "platform/geometry.h"
#include "platform/message_target.h"

namespace platform {

using BOOL = int;
// Height the tab control's strip may take, in pixels: its pages start this
// far below the top of its client area.
inline constexpr int kTabStripHeight = 25;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
using UINT = unsigned;
using DWORD = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;

// The windows' string type: UTF-16, as the pure rules use it. Qt's QString
// appears only inside the dialog layer.
using CString = std::u16string;

// A number as "%d" formats it.
inline CString FormatDecimal(long long value) {
  const std::string digits = std::to_string(value);
  return CString(digits.begin(), digits.end());
}

// Sizes here are of the client area: on Linux the window manager owns the frame.
struct MINMAXINFO {
  CPoint ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct NMHDR {
  void* hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

// Window messages keep their usual numbers.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;

// Control notifications carry a tag above every window message, so that one
// number names both the message and the notification in a message map.
inline constexpr UINT kCommandTag = 0x10000;  // WM_COMMAND notifications
inline constexpr UINT kNotifyTag = 0x20000;   // WM_NOTIFY notifications
inline constexpr UINT BN_CLICKED = kCommandTag | 0x0000;
inline constexpr UINT CBN_SELCHANGE = kCommandTag | 0x0001;
inline constexpr UINT EN_CHANGE = kCommandTag | 0x0300;
inline constexpr UINT TCN_SELCHANGE = kNotifyTag | 0xFDD9;

// WM_SIZE kinds.
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// SetWindowPos flags.
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;

// Dialog results and the standard button ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Message box kinds.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_YESNO = 0x0004;  // 是 and 否: IDYES or IDNO
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;

// Menu item kinds.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_CHECKED = 0x0008;

constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(hi & 0xFFFF) << 16) |
                             static_cast<std::uint32_t>(lo & 0xFFFF));
}
constexpr int LOWORD(LPARAM v) {
  return static_cast<int>(v & 0xFFFF);
}
constexpr int HIWORD(LPARAM v) {
  return static_cast<int>((v >> 16) & 0xFFFF);
}

}  // namespace platform
