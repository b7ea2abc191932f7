// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accessible names of a dialog's controls, for screen readers and UI
// automation: each control is named by the caption that names it in its
// template (see platform/control_labels.h); icons by the application.
#include <vector>

#include "platform/dialog_template.h"

class QString;
class QWidget;

namespace platform::detail {

// Names the widgets made from `dialog`'s controls (`widgets` in template
// order). A label that names a control also becomes its buddy (the first it
// names), which gives assistive technology the label relation too.
void NameControls(const DialogTemplate& dialog, const std::vector<QWidget*>& widgets);

// A control named by its own caption keeps its name equal to the caption when
// the program changes it (the open button becomes "关闭串口"); the dialog
// layer calls this whenever it sets a widget's text.
void CaptionChanged(QWidget* widget, const QString& caption);

}  // namespace platform::detail
