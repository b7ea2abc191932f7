// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/gui/accessible_names.h"
#include "platform/gui/controls.h"
#include "platform/gui/data_exchange.h"
#include "platform/gui/push_button.h"
#include "platform/gui/tab_control.h"
#include "platform/gui/termination_signals.h"

namespace platform {

namespace detail {

// The surfaces below reach the dialog's private reactions through this.
struct DialogAccess {
  static const std::vector<QWidget*>& ControlWidgets(const CDialog& d) {
    return d.m_controlWidgets;
  }
  static void Resized(CDialog* d) { d->OnSurfaceResized(); }
  static void Shown(CDialog* d) { d->ApplyMinTrackSize(); }
  static void Ok(CDialog* d) { d->OnOK(); }
  static void Cancel(CDialog* d) { d->OnCancel(); }
};

}  // namespace detail

namespace {

CWnd* g_pMainWnd = nullptr;
ModalDialogHook g_modalHook;

// Dialogs with a window, in creation order: a destroyed dialog takes the
// dialogs created inside its window with it.
std::vector<CDialog*>& LiveDialogs() {
  static std::vector<CDialog*> dialogs;
  return dialogs;
}

// One control in a window's Tab order: the widget that takes its focus, and
// whether Tab stops there.
struct TabItem {
  QWidget* receiver;
  bool isStop;
};

void AppendTabOrder(const CDialog& dialog, std::vector<TabItem>& order);

// The pages lying directly in `host`, in creation order. Dialogs with a
// window of their own (a modal box owned by this window) have their own order.
void AppendDialogsIn(const QWidget* host, std::vector<TabItem>& order) {
  for (const CDialog* inner : LiveDialogs()) {
    const QWidget* surface = inner->GetWidget();
    if (surface != nullptr && !surface->isWindow() && surface->parentWidget() == host) {
      AppendTabOrder(*inner, order);
    }
  }
}

// The dialog's controls in template order. The pages inside a control (a
// tab control's pages) follow that control; pages placed on the dialog
// itself follow its last control.
void AppendTabOrder(const CDialog& dialog, std::vector<TabItem>& order) {
  const std::vector<QWidget*>& widgets = detail::DialogAccess::ControlWidgets(dialog);
  const std::span<const ControlTemplate> controls = dialog.Template().controls;
  for (size_t i = 0; i < widgets.size() && i < controls.size(); ++i) {
    order.push_back({detail::FocusReceiver(widgets[i]), (controls[i].style & kTabStop) != 0});
    AppendDialogsIn(widgets[i], order);
  }
  AppendDialogsIn(dialog.GetWidget(), order);
}

// The tab stop after (or before) control `from` in the window of `dialog`,
// wrapping around; the first (or last) one when `from` is none of its
// controls. Hidden and disabled stops are passed over.
QWidget* NextTabStop(const CDialog& dialog, const QWidget* from, bool forward) {
  QWidget* window = dialog.GetWidget();
  std::vector<TabItem> order;
  AppendTabOrder(dialog, order);
  const int count = static_cast<int>(order.size());
  int at = forward ? -1 : count;
  for (int i = 0; i < count && from != nullptr; ++i) {
    if (order[i].receiver == from || order[i].receiver->isAncestorOf(from)) {
      at = i;
      break;
    }
  }
  for (int step = 1; step <= count; ++step) {
    const TabItem& item = order[(forward ? at + step : at - step + 2 * count) % count];
    QWidget* w = item.receiver;
    if (item.isStop && w->isVisibleTo(window) && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus)) {
      return w;
    }
  }
  return nullptr;
}

// The top-level window of a dialog.
class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog* owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}
  void accept() override { detail::DialogAccess::Ok(m_owner); }
  void reject() override { detail::DialogAccess::Cancel(m_owner); }

 protected:
  // Return reaches the window when the focused control leaves it alone (a
  // focused push button presses itself): it presses the template's default
  // button, and nothing in a dialog without one. (QDialog would press the
  // button Qt marks as default, which follows the focus from button to button.)
  void keyPressEvent(QKeyEvent* event) override {
    if (detail::IsDialogReturn(event)) {
      QPushButton* button = detail::DefaultButtonOf(this);
      if (button != nullptr && button->isVisible() && button->isEnabled()) button->click();
      return;
    }
    QDialog::keyPressEvent(event);
  }
  // Every Tab and Shift+Tab inside the window ends up here.
  bool focusNextPrevChild(bool next) override {
    if (QWidget* stop = NextTabStop(*m_owner, focusWidget(), next)) {
      stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    return true;
  }
  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    detail::DialogAccess::Resized(m_owner);
  }
  void changeEvent(QEvent* event) override {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) detail::DialogAccess::Resized(m_owner);
  }
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    detail::DialogAccess::Shown(m_owner);
  }
  // Only the free area offers the system menu: no control that takes the
  // focus lies under the pointer (labels, lines and page backgrounds do not).
  void contextMenuEvent(QContextMenuEvent* event) override {
    QWidget* under = childAt(event->pos());
    const bool freeArea = under == nullptr || under->focusPolicy() == Qt::NoFocus;
    if (!freeArea || m_owner->PopupSystemMenu(event->globalPos()) == nullptr) event->ignore();
  }

 private:
  CDialog* m_owner;
};

// The window of a child dialog (a page).
class DialogPage : public QWidget {
 public:
  DialogPage(CDialog* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    detail::DialogAccess::Resized(m_owner);
  }

 private:
  CDialog* m_owner;
};

std::unique_ptr<CWnd> MakeHandle(const ControlTemplate& c, QWidget* widget) {
  switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
      return std::make_unique<CButton>(widget, c.id);
    case ControlKind::Edit:
      return std::make_unique<CEdit>(widget, c.id);
    case ControlKind::ComboDropList:
      return std::make_unique<CComboBox>(widget, c.id);
    case ControlKind::Tab:
      return std::make_unique<CTabCtrl>(widget, c.id);
    default:
      return std::make_unique<CStatic>(widget, c.id);
  }
}

}  // namespace

CWnd* AfxGetMainWnd() {
  return g_pMainWnd;
}
void AfxSetMainWnd(CWnd* pMainWnd) {
  g_pMainWnd = pMainWnd;
}
void SetModalDialogHook(ModalDialogHook hook) {
  g_modalHook = std::move(hook);
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : m_template(dialogTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // A window still open here gets no WM_DESTROY: the derived part is gone.
  auto& live = LiveDialogs();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (g_pMainWnd == this) g_pMainWnd = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    delete m_pTaskContext;
    m_pTaskContext = nullptr;
  }
  if (QWidget* widget = GetWidget()) {
    Attach(nullptr, 0);
    delete widget;
  }
}

BOOL CDialog::CreateWindowFor(CWnd* pParentWnd, bool modal) {
  if (GetWidget() != nullptr) return FALSE;
  if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
  QWidget* parentWidget = m_pParentWnd != nullptr ? m_pParentWnd->GetWidget() : nullptr;
  const bool isPage = (m_template.style & kDlgChild) && parentWidget != nullptr;

  QWidget* surface = nullptr;
  if (isPage) {
    surface = new DialogPage(this, parentWidget);
    surface->hide();
  } else {
    if (parentWidget == nullptr && modal && g_pMainWnd != nullptr && g_pMainWnd != this) {
      parentWidget = g_pMainWnd->GetWidget();
    }
    auto* window = new DialogWindow(this, parentWidget);
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_template.style & kDlgSizable) {
      flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    }
    window->setWindowFlags(flags);
    window->setWindowTitle(QString::fromUtf16(m_template.caption.data(),
                                              static_cast<qsizetype>(m_template.caption.size())));
    window->setSizeGripEnabled(false);
    surface = window;
  }
  const QFont font = DialogFont(m_template.pointSize);
  surface->setFont(font);
  m_units = MeasureDialogUnits(font);
  const QSize clientSize(m_units.ToPixelsX(m_template.cx), m_units.ToPixelsY(m_template.cy));
  surface->resize(clientSize);
  if (!isPage && !(m_template.style & kDlgSizable)) surface->setFixedSize(clientSize);
  Attach(surface, m_template.id);

  const detail::ControlEventSink sink = [this](UINT event, int id) { OnControlEvent(event, id); };
  for (const ControlTemplate& control : m_template.controls) {
    QWidget* widget = detail::CreateControl(surface, control, m_units, sink);
    m_controlWidgets.push_back(widget);
    if (control.id != -1) m_controls[control.id] = MakeHandle(control, widget);
  }
  detail::NameControls(m_template, m_controlWidgets);
  {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_pTaskContext = new QObject();
  }
  m_bEnded = false;
  m_nModalResult = -1;
  LiveDialogs().push_back(this);

  const BOOL focusFirstStop = OnInitDialog();
  if (!isPage && focusFirstStop && !m_bEnded) {
    if (QWidget* first = NextTabStop(*this, nullptr, true)) first->setFocus(Qt::OtherFocusReason);
  }
  ApplyMinTrackSize();
  if (!isPage && !modal && !m_bEnded) surface->show();
  return TRUE;
}

BOOL CDialog::Create(CWnd* pParentWnd) {
  return CreateWindowFor(pParentWnd, false);
}

INT_PTR CDialog::DoModal() {
  if (!CreateWindowFor(nullptr, true)) return -1;
  auto* window = static_cast<QDialog*>(GetWidget());
  // A termination signal that came while the dialog was being set up (a
  // message box of its start-up took it) ends the dialog as it would have
  // ended it running.
  if (!m_bEnded && TerminationRequested()) EndDialog(IDCANCEL);
  if (!m_bEnded) {
    if (g_modalHook) {
      window->show();
      g_modalHook(*this);
      if (!m_bEnded) EndDialog(IDCANCEL);
    } else {
      m_bInModalLoop = true;
      window->setModal(true);
      window->exec();
      m_bInModalLoop = false;
    }
  }
  DestroyWindow();
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEnded = true;
  QWidget* widget = GetWidget();
  if (widget == nullptr) return;
  if (m_bInModalLoop) {
    static_cast<QDialog*>(widget)->done(nResult);
  } else {
    widget->hide();
  }
}

void CDialog::DestroyChildDialogs() {
  QWidget* mine = GetWidget();
  // Newest first, as windows are destroyed from the inside out.
  const std::vector<CDialog*> live = LiveDialogs();
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    CDialog* other = *it;
    if (other == this || other->GetWidget() == nullptr) continue;
    if (mine->isAncestorOf(other->GetWidget())) other->DestroyWindow();
  }
}

BOOL CDialog::DestroyWindow() {
  QWidget* widget = GetWidget();
  if (widget == nullptr) return FALSE;
  Dispatch({WM_DESTROY, 0, 0, 0});
  DestroyChildDialogs();
  for (auto& [id, timer] : m_timers) delete timer;
  m_timers.clear();
  {
    std::lock_guard<std::mutex> lock(m_taskMutex);
    delete m_pTaskContext;
    m_pTaskContext = nullptr;
  }
  auto& live = LiveDialogs();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  m_controls.clear();
  m_controlWidgets.clear();
  Attach(nullptr, 0);
  delete widget;
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

bool CDialog::OnMessage(const Message&, LRESULT&) {
  return false;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  return Exchange(dx);
}

void CDialog::UpdateDataWhereValid() {
  CDataExchange dx(this, TRUE, CDataExchange::OnInvalid::kSkip);
  Exchange(dx);
}

BOOL CDialog::Exchange(CDataExchange& dx) {
  if (GetWidget() == nullptr) return FALSE;
  ++m_nExchangeDepth;
  DoDataExchange(&dx);
  --m_nExchangeDepth;
  return dx.Failed() ? FALSE : TRUE;
}

CWnd* CDialog::GetDlgItem(int id) const {
  const auto it = m_controls.find(id);
  return it != m_controls.end() ? it->second.get() : nullptr;
}

void CDialog::SetDlgItemText(int id, const CString& text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

CString CDialog::GetDlgItemText(int id) const {
  const CWnd* item = GetDlgItem(id);
  return item != nullptr ? item->GetWindowText() : CString();
}

UINT CDialog::IsDlgButtonChecked(int id) const {
  const auto* button = dynamic_cast<const CButton*>(GetDlgItem(id));
  return button != nullptr ? static_cast<UINT>(button->GetCheck()) : 0u;
}

UINT_PTR CDialog::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
  if (GetWidget() == nullptr) return 0;
  KillTimer(nIDEvent);
  auto* timer = new QTimer(m_pTaskContext);
  QObject::connect(timer, &QTimer::timeout, timer, [this, nIDEvent] {
    Dispatch({WM_TIMER, 0, nIDEvent, 0});
  });
  timer->start(static_cast<int>(std::min<UINT>(nElapse, 0x7FFFFFFF)));
  m_timers[nIDEvent] = timer;
  return nIDEvent;
}

BOOL CDialog::KillTimer(UINT_PTR nIDEvent) {
  const auto it = m_timers.find(nIDEvent);
  if (it == m_timers.end()) return FALSE;
  // The timer may be the one whose timeout runs this handler right now.
  it->second->stop();
  it->second->deleteLater();
  m_timers.erase(it);
  return TRUE;
}

CMenu* CDialog::GetSystemMenu(BOOL) {
  return &m_systemMenu;
}

void CDialog::SetIcon(const HICON& icon, BOOL) {
  if (QWidget* widget = GetWidget()) widget->setWindowIcon(icon);
}

QMenu* CDialog::PopupSystemMenu(const QPoint& globalPos) {
  QWidget* widget = GetWidget();
  const auto& items = m_systemMenu.Items();
  const bool any = std::any_of(items.begin(), items.end(), [](const CMenu::Item& item) {
    return !(item.flags & MF_SEPARATOR);
  });
  if (widget == nullptr || !any) return nullptr;
  auto* menu = new QMenu(widget);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const CMenu::Item& item : items) {
    if (item.flags & MF_SEPARATOR) {
      if (!menu->isEmpty()) menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromStdU16String(item.text));
    QObject::connect(action, &QAction::triggered, menu, [this, id = item.id] {
      Dispatch({WM_SYSCOMMAND, 0, id, 0});
    });
  }
  menu->popup(globalPos);
  return menu;
}

LRESULT CDialog::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return Dispatch({message, 0, wParam, lParam});
}

void CDialog::PostTask(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(m_taskMutex);
  if (m_pTaskContext == nullptr) return;
  QMetaObject::invokeMethod(m_pTaskContext, std::move(task), Qt::QueuedConnection);
}

LRESULT CDialog::HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  return Dispatch({msg, 0, wParam, lParam});
}

LRESULT CDialog::Dispatch(const Message& msg) {
  LRESULT result = 0;
  if (OnMessage(msg, result)) return result;
  // Default processing: the standard buttons end the dialog.
  if (msg.event == BN_CLICKED && msg.id == IDOK) OnOK();
  if (msg.event == BN_CLICKED && msg.id == IDCANCEL) OnCancel();
  return result;
}

void CDialog::OnControlEvent(UINT event, int id) {
  if (IsExchangingData() || GetWidget() == nullptr) return;
  if (event == TCN_SELCHANGE) {
    NMHDR header{GetDlgItem(id), static_cast<UINT_PTR>(id), TCN_SELCHANGE & 0xFFFF};
    Dispatch({event, id, 0, reinterpret_cast<LPARAM>(&header)});
    return;
  }
  Dispatch({event, id, 0, 0});
}

void CDialog::OnSurfaceResized() {
  QWidget* widget = GetWidget();
  if (widget == nullptr) return;
  const UINT kind = widget->isMinimized()   ? SIZE_MINIMIZED
                    : widget->isMaximized() ? SIZE_MAXIMIZED
                                            : SIZE_RESTORED;
  Dispatch({WM_SIZE, 0, kind, MAKELPARAM(widget->width(), widget->height())});
  if (widget->isWindow()) ApplyMinTrackSize();
}

void CDialog::ApplyMinTrackSize() {
  QWidget* widget = GetWidget();
  if (widget == nullptr || !widget->isWindow()) return;
  MINMAXINFO info{};
  Dispatch({WM_GETMINMAXINFO, 0, 0, reinterpret_cast<LPARAM>(&info)});
  // The window manager owns the frame, whose size is not known when the
  // window opens: the minimum tracking size is the client area's.
  const QSize minimum(std::max(info.ptMinTrackSize.x, 0), std::max(info.ptMinTrackSize.y, 0));
  if (widget->minimumSize() != minimum && (m_template.style & kDlgSizable)) {
    widget->setMinimumSize(minimum);
  }
}

}  // namespace platform
