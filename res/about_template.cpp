// SPDX-License-Identifier: GPL-3.0-or-later
// About box: version, rights notice, build line and the feedback address.
// The version and build lines are rewritten when the box opens.
#include "res/resource_ids_pages.h"
#include "res/strings.h"
#include "res/templates.h"

namespace {

using namespace platform;
using namespace res::about;

constexpr int kAppIcon = -1;

constexpr ControlTemplate kControls[] = {
    {kAppIcon, ControlKind::Icon, u"", 14, 14, 20, 20},
    {IDC_ABOUT_VERSION, ControlKind::Static, u"Quilvane（岚雀串口），0.1 版", 42, 14, 114, 8},
    {IDC_ABOUT_RIGHTS, ControlKind::Static, res::kRightsNotice, 42, 26, 202, 8},
    {IDOK, ControlKind::DefPushButton, u"确定", 201, 91, 50, 14, kTabStop},
    {IDC_ABOUT_FEEDBACK, ControlKind::Static, u"请大家协助完善软件，反馈信息请发到邮箱 qv@qvn.org",
     16, 86, 176, 11},
    {IDC_ABOUT_BUILD, ControlKind::Static, u"Built with GCC and Qt 6", 17, 59, 224, 11},
    {IDC_ABOUT_NOTICE, ControlKind::Static,
     u"本软件永久免费，不带网络功能，不收集任何信息，请放心使用", 16, 73, 211, 11},
    {IDC_ABOUT_RESERVED, ControlKind::Static, u"保留所有权利。", 42, 37, 117, 8},
};

}  // namespace

constexpr platform::DialogTemplate res::kAboutTemplate = {
    IDD_ABOUTBOX, 258, 112, 9, u"关于 Quilvane（岚雀串口）", platform::kDlgPopup, kControls,
};
