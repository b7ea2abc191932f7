// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/data_exchange.h"

#include <climits>
#include <string>

#include "platform/gui/dialog.h"
#include "platform/gui/message_box.h"

namespace platform {

namespace {

// Moves values between a dialog's controls and its member variables, one DDX_ call per field, in
// the direction m_bSaveAndValidate gives. Each call returns at once after a failure and leaves its
// value alone when the control is not found. Integers pass through ParseDialogInteger, whose empty
// result either skips the field or stops the exchange through CDataExchange::Fail.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

template <class Int>
void ExchangeInteger(CDataExchange* pDX, int id, Int& value, bool isUnsigned) {
  if (pDX->Failed()) return;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
  if (control == nullptr) return;
  if (!pDX->m_bSaveAndValidate) {
    control->SetWindowText(FormatDecimal(static_cast<long long>(value)));
    return;
  }
  const std::optional<long long> parsed = ParseDialogInteger(control->GetWindowText(), isUnsigned);
  if (!parsed) {
    if (pDX->m_onInvalid == CDataExchange::OnInvalid::kSkip) return;
    AfxMessageBox(isUnsigned ? kParseUIntMessage : kParseIntMessage, MB_OK);
    // Makes CDialog::Exchange return FALSE, so OnOK leaves the dialog open. Members saved by
    // earlier calls keep their new values.
    pDX->Fail(id);
    return;
  }
  // Loses nothing: the parser has checked the range of Int.
  value = static_cast<Int>(*parsed);
}

}  // namespace

void CDataExchange::Fail(int id) {
  m_bFailed = true;
  if (CWnd* control = m_pDlgWnd->GetDlgItem(id)) control->SetFocus();
}

std::optional<long long> ParseDialogInteger(const CString& text, bool isUnsigned) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    if (negative && isUnsigned) return std::nullopt;
    ++i;
  }
  // The limit is for the magnitude, so it depends on the sign: "-2147483648" fits, "2147483648"
  // does not. INT_MIN is widened before it is negated, as its negation does not fit an int.
  const long long limit = isUnsigned ? static_cast<long long>(UINT_MAX)
                                     : (negative ? -static_cast<long long>(INT_MIN) : INT_MAX);
  long long magnitude = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    // Checked at each digit, so a long text is refused well before the magnitude could overflow.
    if (magnitude > limit) return std::nullopt;
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Refuses a text with no digits ("", "-") or with anything left over ("12a", "1 2").
  if (digits == 0 || i != text.size()) return std::nullopt;
  return negative ? -magnitude : magnitude;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // A bound control is skipped, so repeated exchanges in either direction are harmless.
  if (pDX->Failed() || control.GetWidget() != nullptr) return;
  if (CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id)) control.Attach(item->GetWidget(), id);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  if (pDX->Failed()) return;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = control->GetWindowText();
  } else {
    control->SetWindowText(value);
  }
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
  ExchangeInteger(pDX, id, value, false);
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
  ExchangeInteger(pDX, id, value, true);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  if (pDX->Failed()) return;
  auto* button = dynamic_cast<CButton*>(pDX->m_pDlgWnd->GetDlgItem(id));
  if (button == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = button->GetCheck();
  } else {
    button->SetCheck(value);
  }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& value) {
  if (pDX->Failed()) return;
  auto* combo = dynamic_cast<CComboBox*>(pDX->m_pDlgWnd->GetDlgItem(id));
  if (combo == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    value = combo->GetCurSel();
  } else {
    combo->SetCurSel(value);
  }
}

}  // namespace platform
