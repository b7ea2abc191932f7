// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data exchange between a dialog's controls and its members. Each DDX_
// call handles one control; once a field has failed validation, the rest of
// the exchange does nothing.
#include <optional>

#include "platform/gui/win_types.h"

namespace platform {

class CDialog;
class CWnd;

class CDataExchange {
 public:
  // What a field that fails validation does: stop the exchange with the
  // field's message, or keep its member as it is, silently, and go on.
  enum class OnInvalid { kStop, kSkip };

  CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate, OnInvalid onInvalid = OnInvalid::kStop)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_onInvalid(onInvalid) {}

  const BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CDialog* const m_pDlgWnd;
  const OnInvalid m_onInvalid;

  bool Failed() const { return m_bFailed; }
  // Stops the exchange at control `id` and gives that control the focus.
  void Fail(int id);

 private:
  bool m_bFailed = false;
};

// Binds `control` to the dialog's control `id` (once).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Integers: a text that is not a whole number in range shows a message box
// and stops the exchange.
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
// The selected item's index; -1 for none. An index outside the items leaves
// the combo without a selection.
void DDX_CBIndex(CDataExchange* pDX, int id, int& value);

// The messages of a failed integer field.
inline constexpr char16_t kParseIntMessage[] = u"请输入一个整数。";
inline constexpr char16_t kParseUIntMessage[] = u"请输入一个正整数。";

// A whole number with optional blanks around it; a sign only when signed.
// Empty when the text is not one or does not fit 32 bits.
std::optional<long long> ParseDialogInteger(const CString& text, bool isUnsigned);

}  // namespace platform
