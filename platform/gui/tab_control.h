// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tab control's widget, and which widget takes the focus for a control
// (a tab control's strip). Used by the controls, the accessible names, the
// window wrappers and the dialog; it depends on none of them.
#include <QTabBar>
#include <QWidget>
#include <functional>

#include "platform/gui/win_types.h"

namespace platform::detail {

// The tab control: a strip of tabs over a framed page area. The pages are
// child windows of this widget, placed by the window code.
class TabControlWidget : public QWidget {
 public:
  explicit TabControlWidget(QWidget* parent);
  QTabBar* Strip() const { return m_strip; }
  // Programmatic selection changes raise no notification.
  int SelectSilently(int index);
  // Inserting the first tab selects it; that is no user's selection either.
  int InsertSilently(int index, const QString& text);
  // Runs on every selection change the user makes.
  void SetSelectionHandler(std::function<void()> handler) { m_onUserSelect = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTabBar* m_strip;
  bool m_bSelecting = false;
  std::function<void()> m_onUserSelect;
};

// The widget that takes the focus for a control: the tab control's strip,
// any other control itself.
QWidget* FocusReceiver(QWidget* control);

}  // namespace platform::detail
