#pragma once
// Widgets made from control templates, and the tab control's widget. Used by
// the dialog layer itself; window code reaches controls through handles.
#include <QTabBar>
#include <QWidget>
#include <functional>

#include "platform/dialog_template.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/win_types.h"
#include "platform/gui/wnd.h"

class QKeyEvent;
class QPushButton;

namespace platform::detail {

inline constexpr int kTabStripHeight = CTabCtrl::kStripHeight;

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

// Receives a control's notification (BN_CLICKED, EN_CHANGE, ...) and its id.
using ControlEventSink = std::function<void(UINT event, int id)>;

// Creates the widget of one template control at its pixel position inside
// `parent` and connects its notifications to `sink`.
QWidget* CreateControl(QWidget* parent, const ControlTemplate& control, const DialogUnits& units,
                       const ControlEventSink& sink);

// Return or the keypad's Enter without modifiers: the key that presses buttons.
bool IsDialogReturn(const QKeyEvent* event);

// The button a template marks as its dialog's default, among the direct
// children of `surface` (a dialog's window); nullptr when it has none.
QPushButton* DefaultButtonOf(QWidget* surface);

// The widget that takes the focus for a control: the tab control's strip,
// any other control itself.
QWidget* FocusReceiver(QWidget* control);

// Text of any widget the layer makes; multi-line edits convert line breaks.
// A single-line edit shows a text set here from its start.
void SetWidgetText(QWidget* widget, const CString& text);
CString GetWidgetText(const QWidget* widget);

}  // namespace platform::detail
