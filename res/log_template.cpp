// SPDX-License-Identifier: GPL-3.0-or-later
// Log settings dialog: the log file and the header put before every line.
#include "res/resource_ids_pages.h"
#include "res/templates.h"

namespace {

using namespace platform;
using namespace res::log_dlg;

// Labels the code never addresses; they keep the ids they were given.
constexpr int kLabelFileName = 1088;
constexpr int kLabelHeader = 1091;
constexpr int kLabelHelpDate = 1093;
constexpr int kLabelHelpTime = 1094;

constexpr ControlTemplate kControls[] = {
    {IDC_EDIT_LOGFILE, ControlKind::Edit, u"", 59, 14, 281, 14,
     kReadOnly | kAutoHScroll | kTabStop},
    {IDC_EDIT_LOGHEAD, ControlKind::Edit, u"", 59, 36, 281, 14, kAutoHScroll | kTabStop},
    {IDC_BTN_LOGBROWSE, ControlKind::PushButton, u"...", 354, 15, 50, 14, kTabStop},
    {IDOK, ControlKind::DefPushButton, u"确定", 354, 45, 50, 14, kTabStop},
    {kLabelFileName, ControlKind::Static, u"日志文件名:", 7, 16, 44, 8},
    {kLabelHeader, ControlKind::Static, u"每行首追加:", 7, 38, 44, 8},
    {kLabelHelpDate, ControlKind::Static,
     u"（特殊字串: %Y表示年（四位数），%M表示月（两位数），%D表示日（两位数）", 7, 58, 337, 8},
    {kLabelHelpTime, ControlKind::Static,
     u" %h表示时（两位数），%m表示分（两位数），%s表示秒（两位数） %C表示顺序号（8位）", 7, 70, 341,
     8},
    {IDCANCEL, ControlKind::PushButton, u"取消", 354, 69, 50, 14, kTabStop},
};

}  // namespace

constexpr platform::DialogTemplate res::kLogTemplate = {
    IDD_LOG,   411, 100, 8, u"日志对话框－仅记录字符形式，不记录16进制", platform::kDlgPopup,
    kControls,
};
