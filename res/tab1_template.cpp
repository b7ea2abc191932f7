// SPDX-License-Identifier: GPL-3.0-or-later
// Single-send page: the message edit, its send options and the prefix line.
#include "res/resource_ids_pages.h"
#include "res/templates.h"

namespace {

using namespace platform;
using namespace res::tab1;

constexpr ControlTemplate kControls[] = {
    {IDC_CHECK_HEXSEND, ControlKind::CheckBox, u"16进制发送", 14, 80, 59, 14, kTabStop},
    {IDC_EDIT_SENDTEXT, ControlKind::Edit, u"", 7, 20, 568, 55,
     kMultiLine | kWantReturn | kAutoHScroll | kTabStop},
    {IDC_CHECK_AUTOSEND, ControlKind::CheckBox, u"定时发送", 154, 80, 46, 14, kTabStop},
    {IDC_STATIC_PERIOD, ControlKind::Static, u"定时发送周期 (ms)", 304, 83, 65, 8},
    {IDC_EDIT_PERIOD, ControlKind::Edit, u"", 371, 80, 52, 14, kAutoHScroll | kTabStop},
    {IDC_BTN_SEND, ControlKind::PushButton, u"发送数据", 512, 77, 60, 18, kTabStop},
    {IDC_CHECK_INSERT, ControlKind::CheckBox, u"前插入数据", 7, 4, 54, 14, kTabStop},
    {IDC_EDIT_INSERT, ControlKind::Edit, u"", 69, 4, 144, 14, kAutoHScroll | kTabStop},
    {IDC_STATIC_INSERTHELP, ControlKind::Static,
     u"（仅适用于文本发送。特殊字符格式：%C顺序数,%Y年,%M月,%D日,%h时,%m分,%s秒,%%百分号）", 217, 7,
     357, 8},
};

// The message is what the send button sends; the prefix is what the check
// box before it inserts.
constexpr LabelFor kLabels[] = {
    {IDC_BTN_SEND, IDC_EDIT_SENDTEXT},
    {IDC_CHECK_INSERT, IDC_EDIT_INSERT},
};

}  // namespace

constexpr platform::DialogTemplate res::kTab1Template = {
    IDD_TAB1, 582, 104, 8, u"", platform::kDlgChild, kControls, kLabels,
};
