// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/accessible_names.h"

#include <QCoreApplication>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "platform/control_labels.h"
#include "platform/gui/tab_control.h"

namespace platform::detail {

namespace {

// Set on widgets whose name is their own caption.
constexpr char kNamedByCaption[] = "qvNamedByCaption";

void SetName(QWidget* control, const QString& name) {
  control->setAccessibleName(name);
  // A tab control's focus goes to its strip, which is what a screen reader meets.
  if (QWidget* receiver = FocusReceiver(control); receiver != control) {
    receiver->setAccessibleName(name);
  }
}

}  // namespace

void NameControls(const DialogTemplate& dialog, const std::vector<QWidget*>& widgets) {
  const std::vector<int> labels = FindControlLabels(dialog);
  for (size_t i = 0; i < widgets.size() && i < labels.size(); ++i) {
    if (dialog.controls[i].kind == ControlKind::Icon) {
      SetName(widgets[i], QCoreApplication::applicationName());
      continue;
    }
    const int label = labels[i];
    if (label == kNoLabel) continue;
    const std::u16string_view caption = dialog.controls[label].text;
    SetName(widgets[i], QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size())));
    if (label == static_cast<int>(i)) {
      widgets[i]->setProperty(kNamedByCaption, true);
    } else if (auto* labelWidget = qobject_cast<QLabel*>(widgets[label]);
               labelWidget != nullptr && labelWidget->buddy() == nullptr) {
      // The label relation: where a combo box's name is its current item (as
      // on Linux), assistive technology reads the label from this.
      labelWidget->setBuddy(widgets[i]);
    }
  }
}

void CaptionChanged(QWidget* widget, const QString& caption) {
  if (widget->property(kNamedByCaption).toBool()) widget->setAccessibleName(caption);
}

}  // namespace platform::detail
