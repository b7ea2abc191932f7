// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line breaks at the boundary of a multi-line edit: the window code counts
// and sends them as CR LF, Qt's edits hold a bare LF.
#include <QString>

#include "platform/gui/win_types.h"

namespace platform {

// CR LF and a bare LF become one line break; any other CR shows nothing.
QString ToEditLineBreaks(const CString& text);

// Every line break becomes CR LF.
CString FromEditLineBreaks(const QString& text);

}  // namespace platform
