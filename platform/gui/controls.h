// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Widgets made from control templates. Used by the dialog layer itself; window code reaches
// controls through handles.
#include <QWidget>
#include <functional>

#include "platform/dialog_template.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/tab_control.h"
#include "platform/gui/win_types.h"

namespace platform::detail {

// Receives a control's notification (BN_CLICKED, EN_CHANGE, ...) and its id.
using ControlEventSink = std::function<void(UINT event, int id)>;

// Creates the widget of one template control at its pixel position inside
// `parent` and connects its notifications to `sink`.
QWidget* CreateControl(QWidget* parent, const ControlTemplate& control, const DialogUnits& units,
                       const ControlEventSink& sink);

// Text of any widget the layer makes; multi-line edits convert line breaks.
// A single-line edit shows a text set here from its start.
void SetWidgetText(QWidget* widget, const CString& text);
CString GetWidgetText(const QWidget* widget);

}  // namespace platform::detail
