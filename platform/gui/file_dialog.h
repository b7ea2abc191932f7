// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file dialog for choosing a file to open or to save, and a hook for tests.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gui/win_types.h"

namespace platform {

class CWnd;

// Flags of the file dialog. An open dialog accepts the name of a file that
// does not exist yet unless OFN_FILEMUSTEXIST is given.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x0002;  // a save dialog asks before replacing
inline constexpr DWORD OFN_HIDEREADONLY = 0x0004;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x0200;  // an open dialog takes several files
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
// Ours (Windows has a separate folder dialog): the dialog picks a folder
// that exists instead of a file.
inline constexpr DWORD OFN_PICKFOLDER = 0x01000000;

class CFileDialog {
 public:
  // `filter`: pairs "description|pattern|", ending with "|", e.g.
  // "文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||".
  CFileDialog(BOOL bOpenFileDialog, const CString& defaultExt = {}, const CString& fileName = {},
              DWORD flags = 0, const CString& filter = {}, CWnd* pParentWnd = nullptr);

  // The dialog's caption; without one the dialog names itself.
  void SetTitle(const CString& title) { m_strTitle = title; }

  INT_PTR DoModal();  // IDOK with a chosen file, else IDCANCEL
  CString GetPathName() const { return m_strPathName; }
  // Every file chosen (one without OFN_ALLOWMULTISELECT).
  const std::vector<CString>& GetPathNames() const { return m_pathNames; }

  BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
  const CString& DefaultExt() const { return m_strDefaultExt; }
  const CString& InitialFileName() const { return m_strFileName; }
  DWORD Flags() const { return m_dwFlags; }
  const CString& Filter() const { return m_strFilter; }
  const CString& Title() const { return m_strTitle; }

 private:
  BOOL m_bOpenFileDialog;
  CString m_strDefaultExt;
  CString m_strFileName;
  DWORD m_dwFlags;
  CString m_strFilter;
  CString m_strTitle;
  CWnd* m_pParentWnd;
  CString m_strPathName;
  std::vector<CString> m_pathNames;
};

// "desc|pattern|...||" as Qt's "desc (pattern);;..." filter list.
QString ToQtFileFilter(const CString& filter);

// The patterns of one filter pair ("*.log;*.txt") as the dialog matches
// names with them, the Windows way: "*.*" stands for every name, also one
// without a dot.
QStringList WindowsNamePatterns(const QString& patterns);

// Tests: when set, DoModal asks the hook instead of showing a dialog; a path
// means OK with that file, nothing means Cancel. With OFN_ALLOWMULTISELECT
// the path may hold several, each ended by a line feed.
using FileDialogHook = std::function<std::optional<CString>(const CFileDialog& dialog)>;
void SetFileDialogHook(FileDialogHook hook);

}  // namespace platform
