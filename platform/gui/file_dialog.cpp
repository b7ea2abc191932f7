#include "platform/gui/file_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QStringList>

#include "platform/gui/dialog.h"

namespace platform {

namespace {

FileDialogHook g_hook;

// The dialog lists names by the Windows reading of the chosen filter's
// patterns, each time a filter is chosen (Qt's own reading of "*.*" would
// hide every name without a dot).
void ListNamesAsWindowsDoes(QFileDialog& dialog) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (model == nullptr) return;
  const auto apply = [model](const QString& filter) {
    model->setNameFilters(WindowsNamePatterns(filter));
  };
  QObject::connect(&dialog, &QFileDialog::filterSelected, model, apply);
  apply(dialog.selectedNameFilter());
}

}  // namespace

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

QStringList WindowsNamePatterns(const QString& qtFilter) {
  // The patterns stand in the last parentheses, as Qt reads them.
  static const QRegularExpression kPatterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
  const QRegularExpressionMatch match = kPatterns.match(qtFilter);
  QStringList patterns =
      (match.hasMatch() ? match.captured(1) : qtFilter)
          .split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
  for (QString& pattern : patterns) {
    if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
  }
  return patterns;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const CString& defaultExt, const CString& fileName,
                         DWORD flags, const CString& filter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_strDefaultExt(defaultExt),
      m_strFileName(fileName),
      m_dwFlags(flags),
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
  const bool mustExist = m_bOpenFileDialog && (m_dwFlags & OFN_FILEMUSTEXIST);
  dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!m_strTitle.empty()) dialog.setWindowTitle(QString::fromStdU16String(m_strTitle));
  dialog.setDefaultSuffix(QString::fromStdU16String(m_strDefaultExt));
  const QString filters = ToQtFileFilter(m_strFilter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    ListNamesAsWindowsDoes(dialog);
  }
  if (!m_strFileName.empty()) dialog.selectFile(QString::fromStdU16String(m_strFileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  m_strPathName = dialog.selectedFiles().first().toStdU16String();
  return IDOK;
}

}  // namespace platform
