// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's dialog templates: constant tables the dialog layer builds
// windows from.
#include "platform/dialog_template.h"

namespace res {

extern const platform::DialogTemplate kMainDialogTemplate;
extern const platform::DialogTemplate kTab1Template;
extern const platform::DialogTemplate kTab2Template;
extern const platform::DialogTemplate kTab3Template;
extern const platform::DialogTemplate kHelpTemplate;
extern const platform::DialogTemplate kLogTemplate;
extern const platform::DialogTemplate kAboutTemplate;

}  // namespace res
