#pragma once
// The file dialog for choosing a file to open or to save, and a hook for tests.
#include <QString>
#include <functional>
#include <optional>

#include "platform/gui/win_types.h"

namespace platform {

class CWnd;

class CFileDialog {
 public:
  // `filter`: pairs "description|pattern|", ending with "|", e.g.
  // "文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||".
  CFileDialog(BOOL bOpenFileDialog, const CString& defaultExt = {}, const CString& fileName = {},
              DWORD flags = 0, const CString& filter = {}, CWnd* pParentWnd = nullptr);

  INT_PTR DoModal();  // IDOK with a chosen file, else IDCANCEL
  CString GetPathName() const { return m_strPathName; }

  BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
  const CString& InitialFileName() const { return m_strFileName; }
  const CString& Filter() const { return m_strFilter; }

 private:
  BOOL m_bOpenFileDialog;
  CString m_strDefaultExt;
  CString m_strFileName;
  CString m_strFilter;
  CWnd* m_pParentWnd;
  CString m_strPathName;
};

// "desc|pattern|...||" as Qt's "desc (pattern);;..." filter list.
QString ToQtFileFilter(const CString& filter);

// Tests: when set, DoModal asks the hook instead of showing a dialog; a path
// means OK with that file, nothing means Cancel.
using FileDialogHook = std::function<std::optional<CString>(const CFileDialog& dialog)>;
void SetFileDialogHook(FileDialogHook hook);

}  // namespace platform
