// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog made from a template: the top-level window or a child page, its
// controls, message map, data exchange, timers and system menu.
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/gui/app_icon.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_map.h"
#include "platform/gui/wnd.h"

class QMenu;
class QObject;
class QPoint;
class QTimer;
class QWidget;

namespace platform {

class CDataExchange;

namespace detail {
struct DialogAccess;
}

class CDialog : public CWnd, public MessageTarget {
 public:
  explicit CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Creates the window, runs it modally and destroys it; returns the value
  // given to EndDialog.
  INT_PTR DoModal();
  // Creates the window without a modal loop: a page when the parent is a
  // control or a dialog, otherwise a top-level window, shown after
  // OnInitDialog. A page stays hidden until shown.
  //
  // Keyboard in a top-level window: Tab and Shift+Tab walk the template's tab
  // stops in template order, skipping hidden and disabled ones; a page's tab
  // stops follow the control it lies in. When OnInitDialog returns TRUE the
  // first tab stop takes the focus. Return presses the focused push button,
  // elsewhere the template's default push button; in a dialog without one it
  // does nothing (a multi-line edit then breaks the line). Esc cancels.
  BOOL Create(CWnd* pParentWnd = nullptr);
  // Runs WM_DESTROY, destroys the child dialogs inside this one, then the window.
  BOOL DestroyWindow();
  void EndDialog(int nResult);

  // Moves control values into members (TRUE) or members into controls
  // (FALSE). Notifications raised by the controls meanwhile are dropped.
  // FALSE when a field failed validation (the exchange stopped there).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Moves control values into members for a window that is closing: a field
  // that fails validation keeps its member's value without a message (the
  // user can no longer mend it), and the exchange goes on with the next.
  void UpdateDataWhereValid();
  bool IsExchangingData() const { return m_nExchangeDepth > 0; }

  // The handle of a control of this dialog, or nullptr for an unknown id.
  CWnd* GetDlgItem(int id) const;
  void SetDlgItemText(int id, const CString& text);
  CString GetDlgItemText(int id) const;
  UINT IsDlgButtonChecked(int id) const;

  // Starts (or restarts) timer `nIDEvent`; returns the id.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
  BOOL KillTimer(UINT_PTR nIDEvent);
  bool IsTimerRunning(UINT_PTR nIDEvent) const { return m_timers.count(nIDEvent) != 0; }

  // Items appended here are offered in a context menu on the dialog's free
  // area; choosing one sends WM_SYSCOMMAND with its id.
  CMenu* GetSystemMenu(BOOL bRevert);
  void SetIcon(const HICON& icon, BOOL bBigIcon);

  // Runs the dialog's handler for a message now, on the window thread.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // MessageTarget: tasks run in the window thread's event loop and are
  // dropped once the window is gone.
  void PostTask(std::function<void()> task) override;
  LRESULT HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  const DialogTemplate& Template() const { return m_template; }
  const DialogUnits& Units() const { return m_units; }
  // The system menu as a popup at a global position (what a right click on
  // the free area does); nullptr when there is nothing to offer.
  QMenu* PopupSystemMenu(const QPoint& globalPos);

 protected:
  virtual BOOL OnInitDialog();  // the base exchanges members into controls
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();      // exchange from the controls, then end with IDOK
  virtual void OnCancel();  // end with IDCANCEL
  // The class's message map: derived classes answer with DispatchThroughMap.
  virtual bool OnMessage(const Message& msg, LRESULT& result);

  // Default processing, for handlers that end with it.
  void OnTimer(UINT_PTR) {}
  void OnSize(UINT, int, int) {}
  void OnGetMinMaxInfo(MINMAXINFO*) {}
  void OnDestroy() {}
  void OnSysCommand(UINT, LPARAM) {}

 private:
  friend struct detail::DialogAccess;

  BOOL CreateWindowFor(CWnd* pParentWnd, bool modal);
  BOOL Exchange(CDataExchange& dx);
  LRESULT Dispatch(const Message& msg);
  void OnControlEvent(UINT event, int id);
  void OnSurfaceResized();
  void ApplyMinTrackSize();
  void DestroyChildDialogs();

  const DialogTemplate& m_template;
  CWnd* m_pParentWnd;
  DialogUnits m_units;
  std::map<int, std::unique_ptr<CWnd>> m_controls;
  std::vector<QWidget*> m_controlWidgets;  // every control, in template order
  std::map<UINT_PTR, QTimer*> m_timers;
  CMenu m_systemMenu;
  int m_nExchangeDepth = 0;
  int m_nModalResult = -1;
  bool m_bInModalLoop = false;
  bool m_bEnded = false;

  std::mutex m_taskMutex;             // guards m_pTaskContext against PostTask
  QObject* m_pTaskContext = nullptr;  // lives as long as the window
};

// The application's main window, as the pages reach it.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* pMainWnd);

// Tests: run instead of the modal loop of DoModal. The hook gets the created
// and initialised dialog; unless it calls EndDialog, DoModal ends with IDCANCEL.
using ModalDialogHook = std::function<void(CDialog& dialog)>;
void SetModalDialogHook(ModalDialogHook hook);

}  // namespace platform
