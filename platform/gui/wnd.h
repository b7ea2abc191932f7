// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Handles on windows and controls: the operations the window code uses on a
// Qt widget, named as the window code names them. A handle does not own its
// widget; the dialog that created the widget does.

#include <functional>

#include "platform/gui/win_types.h"

class QWidget;

namespace platform {

class CWnd {
 public:
  CWnd() = default;
  CWnd(QWidget* widget, int id) : m_pWidget(widget), m_nId(id) {}
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd() = default;

  // Binds the handle to a widget (the dialog layer and DDX_Control do this).
  void Attach(QWidget* widget, int id);
  QWidget* GetWidget() const { return m_pWidget; }
  int GetDlgCtrlID() const { return m_nId; }

  void SetWindowText(const CString& text);
  CString GetWindowText() const;
  void GetWindowText(CString& text) const { text = GetWindowText(); }

  BOOL EnableWindow(BOOL enable = TRUE);  // returns TRUE if it was disabled
  BOOL ShowWindow(int nCmdShow);          // returns TRUE if it was visible
  BOOL IsWindowVisible() const;
  void SetFocus();
  void SetToolTip(const CString& text);

  // Client rectangle: origin 0,0 and the inner size.
  void GetClientRect(CRect* rect) const;
  // Window rectangle in screen coordinates (a top-level window with its frame).
  void GetWindowRect(CRect* rect) const;
  void ScreenToClient(CRect* rect) const;
  void ScreenToClient(CPoint* point) const;
  // Position relative to the parent's client area.
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void CenterWindow();

 private:
  QWidget* m_pWidget = nullptr;
  int m_nId = 0;
};

class CButton : public CWnd {
 public:
  using CWnd::CWnd;
  int GetCheck() const;  // 0 unchecked, 1 checked
  void SetCheck(int check);
};

class CStatic : public CWnd {
 public:
  using CWnd::CWnd;
};

// Text goes in and comes out with CR LF line breaks.
class CEdit : public CWnd {
 public:
  using CWnd::CWnd;
  int GetLineCount() const;  // wrapped lines counted; an empty edit has 1
  // Puts the caret at the end, scrolls it into view and inserts `text` there
  // without undo, at a cost that suits text arriving many times a second:
  // the edit shows what came at its next frame, while GetWindowText and
  // GetLineCount include it at once.
  void AppendAtEnd(const CString& text);
  // A multi-line edit made without a scroll bar shows a vertical one while
  // its text is taller than the edit, and none otherwise.
  void ShowVScrollBarWhenNeeded();
  // A multi-line edit keeps at most `lines` wrapped lines, dropping the
  // oldest as text is appended (0: all); while it keeps lines, scrolling
  // away from the end stops following the text.
  void SetHistoryLines(int lines);
  // The context menu of a multi-line edit offers `items()` (MF_STRING with
  // MF_CHECKED, or MF_SEPARATOR) after its own; `chosen` gets the id of the
  // one the user picks.
  void SetContextMenuItems(std::function<class CMenu()> items,
                           std::function<void(UINT_PTR)> chosen);
  // The find box over a multi-line edit, as Ctrl+F in it opens it.
  void ShowFindBox();
};

class CComboBox : public CWnd {
 public:
  using CWnd::CWnd;
  int GetCurSel() const;     // -1 without a selection
  int SetCurSel(int index);  // an index outside the items clears the selection; returns -1 then
};

class CTabCtrl : public CWnd {
 public:
  static constexpr int kStripHeight = kTabStripHeight;

  using CWnd::CWnd;
  int InsertItem(int index, const CString& text);
  int GetCurSel() const;
  int SetCurSel(int index);  // raises no TCN_SELCHANGE; returns the previous selection
  int GetItemCount() const;
};

}  // namespace platform
