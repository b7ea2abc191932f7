// SPDX-License-Identifier: GPL-3.0-or-later
// Help page: icon, title line, notice and the read-only help text. The title
// and the help text are written when the page is created.
#include "res/resource_ids_pages.h"
#include "res/templates.h"

namespace {

using namespace platform;
using namespace res::help;

constexpr ControlTemplate kControls[] = {
    {IDC_HELP_ICON, ControlKind::Icon, u"", 11, 9, 21, 20},
    {IDC_HELP_TITLE, ControlKind::Static, u"Quilvane（岚雀串口）", 46, 8, 442, 9},
    {IDC_HELP_NOTICE, ControlKind::Static,
     u"本软件永久免费，不带网络功能，不收集任何信息，请放心使用。"
     u"请大家协助完善软件，反馈信息请发到邮箱 qv@qvn.org",
     44, 19, 481, 12},
    // No horizontal auto-scroll on a multi-line edit means long lines wrap.
    {IDC_EDIT_HELPTEXT, ControlKind::Edit, u"", 7, 34, 546, 106,
     kMultiLine | kReadOnly | kAutoVScroll | kWantReturn | kWordWrap | kTabStop},
};

// The help text is named by the title line above it.
constexpr LabelFor kLabels[] = {
    {IDC_HELP_TITLE, IDC_EDIT_HELPTEXT},
};

}  // namespace

constexpr platform::DialogTemplate res::kHelpTemplate = {
    IDD_HELP, 560, 148, 8, u"", platform::kDlgChild, kControls, kLabels,
};
