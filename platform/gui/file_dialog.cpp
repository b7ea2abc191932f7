#include "platform/gui/file_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/gui/dialog.h"

namespace platform {

namespace {
FileDialogHook g_hook;
}

void SetFileDialogHook(FileDialogHook hook) {
  g_hook = std::move(hook);
}

QString ToQtFileFilter(const CString& filter) {
  const QStringList parts = QString::fromStdU16String(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    if (description.isEmpty()) break;
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the parentheses of the description.
    filters << (description.contains(QLatin1Char('('))
                    ? description
                    : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const CString& defaultExt, const CString& fileName,
                         DWORD, const CString& filter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_strDefaultExt(defaultExt),
      m_strFileName(fileName),
      m_strFilter(filter),
      m_pParentWnd(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
  if (g_hook) {
    const std::optional<CString> chosen = g_hook(*this);
    if (!chosen) return IDCANCEL;
    m_strPathName = *chosen;
    return IDOK;
  }
  CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  QFileDialog dialog(owner != nullptr ? owner->GetWidget() : nullptr);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromStdU16String(m_strDefaultExt));
  const QString filters = ToQtFileFilter(m_strFilter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters.split(QStringLiteral(";;")));
  if (!m_strFileName.empty()) dialog.selectFile(QString::fromStdU16String(m_strFileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  m_strPathName = dialog.selectedFiles().first().toStdU16String();
  return IDOK;
}

}  // namespace platform
