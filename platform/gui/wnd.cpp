// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/wnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QWidget>

#include "platform/gui/controls.h"
#include "platform/gui/edit_text.h"
#include "platform/gui/menu.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/tab_control.h"

namespace platform {

namespace {

// Moves and sizes a widget. Qt holds back the resize event of a hidden
// widget until it is shown; window code expects its size handler to run at
// once (a hidden page lays out its controls when the main window moves it),
// so the event is sent now.
void SetGeometryNow(QWidget* widget, int x, int y, int width, int height) {
  const QSize old = widget->size();
  // A layout computed for a very small window can ask for negative sizes; they become 0.
  widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  if (!widget->isVisible() && widget->testAttribute(Qt::WA_PendingResizeEvent)) {
    // Cleared before sending, so that Qt does not deliver the same resize a second time when the
    // widget is shown. A visible widget never gets here, as setGeometry has already sent its
    // event.
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent event(widget->size(), old);
    QCoreApplication::sendEvent(widget, &event);
  }
}

// The edit with whatever it was given between frames in its document.
QPlainTextEdit* AsTextArea(QWidget* widget) {
  return detail::FlushedTextArea(widget);
}

// TabControlWidget has no Q_OBJECT macro, which qobject_cast needs, hence dynamic_cast. The result
// is nullptr for a handle without a widget or with another kind of control.
detail::TabControlWidget* AsTab(QWidget* widget) {
  return dynamic_cast<detail::TabControlWidget*>(widget);
}

}  // namespace

void CWnd::Attach(QWidget* widget, int id) {
  m_pWidget = widget;
  m_nId = id;
}

void CWnd::SetWindowText(const CString& text) {
  detail::SetWidgetText(m_pWidget, text);
}

CString CWnd::GetWindowText() const {
  return detail::GetWidgetText(m_pWidget);
}

BOOL CWnd::EnableWindow(BOOL enable) {
  if (m_pWidget == nullptr) return FALSE;
  // Read before the change, since the result describes the earlier state. Qt also reports a widget
  // as disabled while one of its ancestors is.
  const BOOL wasDisabled = !m_pWidget->isEnabled();
  m_pWidget->setEnabled(enable != FALSE);
  return wasDisabled;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
  if (m_pWidget == nullptr) return FALSE;
  // False also for a widget that is not hidden itself but sits in a hidden parent.
  const BOOL wasVisible = m_pWidget->isVisible();
  if (nCmdShow == SW_HIDE) {
    m_pWidget->hide();
  } else if (nCmdShow == SW_SHOWNORMAL && m_pWidget->isWindow()) {
    // Brings a minimized or maximized top-level window back to its normal size; child widgets have
    // no such state and take the plain show() below.
    m_pWidget->showNormal();
  } else {
    m_pWidget->show();
  }
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
  return m_pWidget != nullptr && m_pWidget->isVisible();
}

void CWnd::SetFocus() {
  if (m_pWidget != nullptr) m_pWidget->setFocus(Qt::OtherFocusReason);
}

void CWnd::SetToolTip(const CString& text) {
  if (m_pWidget != nullptr) m_pWidget->setToolTip(QString::fromStdU16String(text));
}

void CWnd::GetClientRect(CRect* rect) const {
  *rect = {};
  // The rectangle is already zeroed here, so a handle without a widget yields an empty one, not
  // the caller's old values.
  if (m_pWidget == nullptr) return;
  rect->right = m_pWidget->width();
  rect->bottom = m_pWidget->height();
}

void CWnd::GetWindowRect(CRect* rect) const {
  *rect = {};
  if (m_pWidget == nullptr) return;
  // QRect::right() is left + width - 1, while CRect's edges are exclusive, so they are computed
  // from the size: left 10 and width 100 give right 110, not 109.
  QRect r;
  if (m_pWidget->isWindow()) {
    r = m_pWidget->frameGeometry();
  } else {
    // A child's own geometry is relative to its parent, so its origin is mapped to the screen.
    r = QRect(m_pWidget->mapToGlobal(QPoint(0, 0)), m_pWidget->size());
  }
  *rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CWnd::ScreenToClient(CPoint* point) const {
  if (m_pWidget == nullptr) return;
  const QPoint p = m_pWidget->mapFromGlobal(QPoint(point->x, point->y));
  *point = {p.x(), p.y()};
}

// Converts the two corners through the point overload; without a widget both come back unchanged.
void CWnd::ScreenToClient(CRect* rect) const {
  CPoint topLeft{rect->left, rect->top};
  CPoint bottomRight{rect->right, rect->bottom};
  ScreenToClient(&topLeft);
  ScreenToClient(&bottomRight);
  *rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  if (m_pWidget == nullptr) return;
  SetGeometryNow(m_pWidget, x, y, width, height);
  if (repaint) m_pWidget->update();
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint) {
  MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

// The window to insert after and the flags have no effect: position and size are both applied on
// every call.
BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT) {
  if (m_pWidget == nullptr) return FALSE;
  SetGeometryNow(m_pWidget, x, y, cx, cy);
  return TRUE;
}

void CWnd::CenterWindow() {
  if (m_pWidget == nullptr) return;
  QRect area;
  if (m_pWidget->isWindow()) {
    QScreen* screen = m_pWidget->screen() ? m_pWidget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    area = screen->availableGeometry();
  } else if (m_pWidget->parentWidget() != nullptr) {
    // The parent's rect() starts at 0,0 and so uses the same coordinates as the child's geometry()
    // and move().
    area = m_pWidget->parentWidget()->rect();
  }
  // A top-level window is centred with its title bar and borders, and move() places the frame's
  // corner, so frameGeometry() fits both steps.
  QRect frame = m_pWidget->isWindow() ? m_pWidget->frameGeometry() : m_pWidget->geometry();
  frame.moveCenter(area.center());
  m_pWidget->move(frame.topLeft());
}

int CButton::GetCheck() const {
  auto* button = qobject_cast<QAbstractButton*>(GetWidget());
  return button != nullptr && button->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int check) {
  if (auto* button = qobject_cast<QAbstractButton*>(GetWidget())) button->setChecked(check != 0);
}

int CEdit::GetLineCount() const {
  // Only the multi-line edit wraps; any other widget, or none, counts as one line.
  if (auto* edit = qobject_cast<detail::MultiLineEdit*>(GetWidget())) {
    return edit->WrappedLineCount();
  }
  return 1;
}

void CEdit::AppendAtEnd(const CString& text) {
  if (auto* edit = qobject_cast<detail::MultiLineEdit*>(GetWidget())) {
    edit->AppendAtEnd(ToEditLineBreaks(text));
  }
}

void CEdit::ShowVScrollBarWhenNeeded() {
  if (QPlainTextEdit* area = AsTextArea(GetWidget())) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
}

void CEdit::SetHistoryLines(int lines) {
  if (auto* edit = qobject_cast<detail::MultiLineEdit*>(GetWidget())) edit->SetHistoryLines(lines);
}

void CEdit::SetContextMenuItems(std::function<CMenu()> items,
                                std::function<void(UINT_PTR)> chosen) {
  auto* edit = qobject_cast<detail::MultiLineEdit*>(GetWidget());
  if (edit == nullptr) return;
  // Both functions are moved into the provider because it outlives this call. It asks items()
  // afresh each time it runs, so check marks follow the state at that moment.
  edit->SetMenuItems([items = std::move(items), chosen = std::move(chosen)] {
    std::vector<detail::MultiLineEdit::MenuItem> shown;
    const CMenu menu = items();
    for (const CMenu::Item& item : menu.Items()) {
      if (item.flags & MF_SEPARATOR) {
        // An entry with neither text nor action stands for a separator.
        shown.push_back({});
        continue;
      }
      // Each entry copies the handler and its own id, since the CMenu is a local that is gone once
      // the list is returned.
      shown.push_back({QString::fromStdU16String(item.text), (item.flags & MF_CHECKED) != 0,
                       [chosen, id = item.id] { chosen(id); }});
    }
    return shown;
  });
}

void CEdit::ShowFindBox() {
  if (auto* edit = qobject_cast<detail::MultiLineEdit*>(GetWidget())) edit->ShowFindBox();
}

int CComboBox::GetCurSel() const {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  return combo != nullptr ? combo->currentIndex() : -1;
}

int CComboBox::SetCurSel(int index) {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  if (combo == nullptr) return -1;
  // With three items, 0 to 2 are valid; 3 or -5 clears the selection and returns -1.
  const bool valid = index >= 0 && index < combo->count();
  combo->setCurrentIndex(valid ? index : -1);
  return valid ? index : -1;
}

int CTabCtrl::InsertItem(int index, const CString& text) {
  detail::TabControlWidget* tab = AsTab(GetWidget());
  // The result is the index the tab really got, which can differ from the one asked for.
  return tab != nullptr ? tab->InsertSilently(index, QString::fromStdU16String(text)) : -1;
}

int CTabCtrl::GetCurSel() const {
  detail::TabControlWidget* tab = AsTab(GetWidget());
  return tab != nullptr ? tab->Strip()->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int index) {
  detail::TabControlWidget* tab = AsTab(GetWidget());
  // Unlike the combo box, a bad index leaves the current tab selected. Checking here keeps -1 as
  // the sign of failure, because SelectSilently would return the previous index even if nothing
  // changed.
  if (tab == nullptr || index < 0 || index >= tab->Strip()->count()) return -1;
  return tab->SelectSilently(index);
}

int CTabCtrl::GetItemCount() const {
  detail::TabControlWidget* tab = AsTab(GetWidget());
  return tab != nullptr ? tab->Strip()->count() : 0;
}

}  // namespace platform
