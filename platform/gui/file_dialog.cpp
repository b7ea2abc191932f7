// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/file_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include "platform/gui/dialog.h"

namespace platform {

namespace {

// Runs a modal choice of files or a folder on Qt's own file dialog, behind a Windows-style
// interface. A "desc|pattern|...||" filter is cut into pairs once, and each pair serves twice: its
// text labels the filter in Qt, its raw patterns decide which names are listed. DoModal leaves the
// result in the object, with the single path being the first of the list. A hook set beforehand
// answers in place of the dialog; an empty one brings the dialog back.
FileDialogHook g_hook;

// One pair of a "desc|pattern|...||" filter, with its text as Qt shows it.
struct FilterPair {
  QString qtFilter;  // "desc (patterns)"
  QString patterns;  // "*.txt;*.log"
};

// "Logs|*.log;*.txt||" splits into "Logs", "*.log;*.txt" and two empty parts, giving one pair
// shown as "Logs (*.log *.txt)". The empty description ends the list, and a last description
// without a pattern is dropped.
std::vector<FilterPair> FilterPairs(const CString& filter) {
  const QStringList parts = QString::fromStdU16String(filter).split(QLatin1Char('|'));
  std::vector<FilterPair> pairs;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    if (description.isEmpty()) break;
    QString shown = parts[i + 1];
    shown.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the parentheses of the description.
    pairs.push_back({description.contains(QLatin1Char('('))
                         ? description
                         : description + QStringLiteral(" (") + shown + QLatin1Char(')'),
                     parts[i + 1]});
  }
  return pairs;
}

// The dialog lists the names that the chosen filter's own patterns match as
// Windows matches them, each time a filter is chosen (Qt's reading of "*.*"
// would hide every name without a dot).
void ListNamesAsWindowsDoes(QFileDialog& dialog, const std::vector<FilterPair>& pairs) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (model == nullptr) return;
  // Holds its own copy of the pairs, because the caller's vector is destroyed before the dialog
  // that keeps this connection.
  const auto apply = [model, pairs](const QString& qtFilter) {
    // The dialog shows and reports each filter with its blanks simplified.
    for (const FilterPair& pair : pairs) {
      if (pair.qtFilter.simplified() == qtFilter.simplified()) {
        model->setNameFilters(WindowsNamePatterns(pair.patterns));
      }
    }
  };
  QObject::connect(&dialog, &QFileDialog::filterSelected, model, apply);
  // The signal reports only later choices, so the filter selected at the start is applied by hand.
  apply(dialog.selectedNameFilter());
}

}  // namespace

void SetFileDialogHook(FileDialogHook hook) {
  g_hook = std::move(hook);
}

QString ToQtFileFilter(const CString& filter) {
  QStringList filters;
  for (const FilterPair& pair : FilterPairs(filter)) filters << pair.qtFilter;
  return filters.join(QStringLiteral(";;"));
}

// Blanks and semicolons both separate, so "*.log; *.*" gives "*.log" and "*".
QStringList WindowsNamePatterns(const QString& patterns) {
  QStringList names =
      patterns.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
  for (QString& pattern : names) {
    if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
  }
  return names;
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
    m_pathNames.clear();
    if (m_dwFlags & OFN_ALLOWMULTISELECT) {
      size_t start = 0;
      // Cuts at each line feed: "a\nb\n" gives "a" and "b" with nothing left over, while in "a\nb"
      // the "b" is added after the loop.
      for (size_t end; (end = chosen->find(u'\n', start)) != CString::npos; start = end + 1)
        m_pathNames.push_back(chosen->substr(start, end - start));
      if (start < chosen->size()) m_pathNames.push_back(chosen->substr(start));
    } else {
      m_pathNames.push_back(*chosen);
    }
    if (m_pathNames.empty()) return IDCANCEL;
    m_strPathName = m_pathNames.front();
    return IDOK;
  }
  CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
  QFileDialog dialog(owner != nullptr ? owner->GetWidget() : nullptr);
  // The name listing needs the file system model inside Qt's own widget dialog, which a native
  // dialog would not have.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  const bool mustExist = m_bOpenFileDialog && (m_dwFlags & OFN_FILEMUSTEXIST);
  // Picking a folder takes precedence over selecting several files; a save dialog always ends up
  // with AnyFile here unless it picks a folder.
  if (m_dwFlags & OFN_PICKFOLDER) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else if (m_bOpenFileDialog && (m_dwFlags & OFN_ALLOWMULTISELECT)) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  if (!m_strTitle.empty()) dialog.setWindowTitle(QString::fromStdU16String(m_strTitle));
  dialog.setDefaultSuffix(QString::fromStdU16String(m_strDefaultExt));
  const std::vector<FilterPair> pairs = FilterPairs(m_strFilter);
  if (!pairs.empty()) {
    QStringList filters;
    for (const FilterPair& pair : pairs) filters << pair.qtFilter;
    dialog.setNameFilters(filters);
    // Must follow setNameFilters, which selects a filter and gives the model Qt's reading of its
    // patterns; this replaces that reading.
    ListNamesAsWindowsDoes(dialog, pairs);
  }
  if (!m_strFileName.empty()) dialog.selectFile(QString::fromStdU16String(m_strFileName));
  // Cancelling returns before the lists are touched, so paths from an earlier run remain. The
  // emptiness check also guards front() below.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  m_pathNames.clear();
  for (const QString& path : dialog.selectedFiles()) m_pathNames.push_back(path.toStdU16String());
  m_strPathName = m_pathNames.front();
  return IDOK;
}

}  // namespace platform
