// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file dialog of the dialog layer, shown for real (no hook): which
// names its filters list, and whether it takes the name of a file that does
// not exist yet.
#include "platform/gui/file_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

// Drives Qt's file dialog from inside its own modal loop. DoModal blocks, so a test that shows the
// dialog first queues a zero timer; its callback runs once the dialog's loop turns, finds the
// dialog as the active modal widget, types into it and closes it. What the callback sees goes into
// locals of the test, which are checked after DoModal returns. The fixture supplies a temporary
// folder with three known files and clears the hook, which would otherwise answer in the dialog's
// place.
constexpr char16_t kLogFilter[] = u"文本文件(*.txt)|*.txt| 所有文件(*.*)|*.*||";

// In Qt's matching "*.*" demands a dot in the name, so it has to become "*" for a file such as
// README to be listed. The last case shows that blanks around a pattern are dropped: " *.c ; *.* "
// gives "*.c" and "*".
TEST(FileDialogPatterns, StarDotStarStandsForEveryName) {
  struct Case {
    const char* patterns;
    QStringList names;
  } const cases[] = {
      {"*.*", {"*"}},
      {"*.txt", {"*.txt"}},
      {"*.log;*.txt", {"*.log", "*.txt"}},
      {" *.c ; *.* ", {"*.c", "*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patterns);
    EXPECT_EQ(WindowsNamePatterns(QString::fromUtf8(c.patterns)), c.names);
  }
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    SetFileDialogHook(nullptr);
    // mkdtemp replaces the X characters in place, so this must be a writable array; afterwards it
    // holds the real path.
    char pattern[] = "/tmp/qv-file-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = QString::fromLocal8Bit(pattern);
    // README has no extension on purpose: a filter that insists on a dot would miss it.
    for (const char* name : {"README", "notes.txt", "data.bin"}) {
      std::ofstream((dir + "/" + name).toStdString()) << "x";
    }
  }
  // Removes the folder with its contents, including what a test added to it.
  void TearDown() override { std::filesystem::remove_all(dir.toStdString()); }

  // The names the dialog lists in `dir`, sorted, once the list reads
  // `expected` (or after a while, for the failure message).
  static std::string ListedOnce(QFileDialog* dialog, const QString& dir,
                                const std::string& expected) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    std::string listed;
    // QFileSystemModel reads folders in the background and a new filter changes its rows later, so
    // the list is rebuilt on each poll until it matches. On a timeout the last list seen is
    // returned, and the caller's comparison shows it.
    qvtest::WaitUntil(
        [&] {
          QStringList names;
          const QModelIndex root = model->index(dir);
          for (int row = 0; row < model->rowCount(root); ++row) {
            names << model->index(row, 0, root).data().toString();
          }
          // The sort is case-sensitive, so capitals come first: "README data.bin notes.txt".
          names.sort();
          listed = names.join(' ').toStdString();
          return listed == expected;
        },
        5000);
    return listed;
  }

  QString dir;
};

TEST_F(FileDialogTest, FiltersListAsWindowsListsAndANewNameIsTaken) {
  QString title;
  std::string textFiles, allFiles;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    dialog->setDirectory(dir);
    textFiles = ListedOnce(dialog, dir, "notes.txt");
    // The user picks the second filter.
    QTest::keyClick(dialog->findChild<QComboBox*>("fileTypeCombo"), Qt::Key_Down);
    allFiles = ListedOnce(dialog, dir, "README data.bin notes.txt");
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // The name is typed under the "*.*" filter, and no such file exists in the folder.
    QTest::keyClicks(name, "fresh.log");
    QTest::keyClick(name, Qt::Key_Return);
  });
  // OFN_FILEMUSTEXIST is left out here, which is why the new name is accepted; the next test sets
  // it.
  CFileDialog browse(TRUE, u"", u"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kLogFilter);
  browse.SetTitle(u"选择打开文件");
  ASSERT_EQ(browse.DoModal(), IDOK);
  EXPECT_EQ(QString::fromStdU16String(browse.GetPathName()), dir + "/fresh.log");
  EXPECT_FALSE(std::filesystem::exists((dir + "/fresh.log").toStdString()))
      << "choosing a name creates nothing";
  EXPECT_EQ(title, QString::fromUtf8("选择打开文件"));
  EXPECT_EQ(textFiles, "notes.txt");
  EXPECT_EQ(allFiles, "README data.bin notes.txt");
}

TEST_F(FileDialogTest, FileMustExistRefusesANewName) {
  bool warned = false, stillOpen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QTest::keyClicks(name, "fresh.log");
    // The dialog tells that the file is missing, in a box of its own.
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      // Without a warning the active modal widget would be the file dialog itself, so that case
      // must not count as a box.
      warned = box != nullptr && box != dialog;
      if (warned) box->close();
    });
    QTest::keyClick(name, Qt::Key_Return);
    // Read after the box is gone and before reject, so it tells whether the refusal kept the
    // dialog open. The reject then ends DoModal with IDCANCEL.
    stillOpen = dialog->isVisible();
    dialog->reject();
  });
  CFileDialog browse(TRUE, u"", u"", OFN_FILEMUSTEXIST, kLogFilter);
  EXPECT_EQ(browse.DoModal(), IDCANCEL);
  EXPECT_TRUE(warned);
  EXPECT_TRUE(stillOpen);
}

TEST_F(FileDialogTest, PatternsComeFromThePairNotFromTheDescription) {
  std::string listed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir);
    listed = ListedOnce(dialog, dir, "data.bin");
    dialog->reject();
  });
  // The description names *.dat but the pattern half says *.bin. The folder holds data.bin and no
  // .dat file, so a filter taken from the description would list nothing.
  CFileDialog browse(TRUE, u"", u"", 0, u"数据(*.dat)|*.bin||");
  EXPECT_EQ(browse.DoModal(), IDCANCEL);
  EXPECT_EQ(listed, "data.bin");
}

TEST_F(FileDialogTest, AFolderPickListsFoldersAndTakesTheOneTyped) {
  std::filesystem::create_directory((dir + "/inbox").toStdString());
  std::string listed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir);
    listed = ListedOnce(dialog, dir, "inbox");
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QTest::keyClicks(name, "inbox");
    QTest::keyClick(name, Qt::Key_Return);
  });
  CFileDialog pick(TRUE, u"", u"", OFN_PICKFOLDER);
  ASSERT_EQ(pick.DoModal(), IDOK);
  EXPECT_EQ(QString::fromStdU16String(pick.GetPathName()), dir + "/inbox");
  EXPECT_EQ(listed, "inbox") << "a folder pick lists no files";
}

TEST_F(FileDialogTest, SeveralFilesArePickedTogether) {
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir);
    // The result is not needed; the call waits until the folder has been read before names are
    // typed.
    ListedOnce(dialog, dir, "README data.bin notes.txt");
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // QFileDialog takes several names in one field when each is quoted.
    QTest::keyClicks(name, "\"data.bin\" \"notes.txt\"");
    QTest::keyClick(name, Qt::Key_Return);
  });
  CFileDialog pick(TRUE, u"", u"", OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT);
  ASSERT_EQ(pick.DoModal(), IDOK);
  QStringList chosen;
  for (const CString& path : pick.GetPathNames()) chosen << QString::fromStdU16String(path);
  // The order of the chosen paths is not part of the check, so they are sorted first.
  chosen.sort();
  EXPECT_EQ(chosen, QStringList({dir + "/data.bin", dir + "/notes.txt"}));
}

TEST_F(FileDialogTest, AHookAnswersSeveralFilesOnePerLine) {
  struct Case {
    DWORD flags;
    CString answer;
    std::vector<CString> paths;
  };
  // With OFN_ALLOWMULTISELECT the answer is split at line ends: "/a\n/b c\n" gives two paths, the
  // blank inside the second is kept and the final line end adds no empty path.
  const Case cases[] = {
      {OFN_ALLOWMULTISELECT, u"/a\n/b c\n", {u"/a", u"/b c"}},
      {OFN_ALLOWMULTISELECT, u"/a", {u"/a"}},
      {0, u"/a", {u"/a"}},
  };
  for (const Case& c : cases) {
    // The hook holds a reference to the current case, so it is set anew in each round and cleared
    // after the loop.
    SetFileDialogHook([&c](const CFileDialog&) { return std::optional<CString>(c.answer); });
    CFileDialog pick(TRUE, u"", u"", c.flags);
    ASSERT_EQ(pick.DoModal(), IDOK);
    EXPECT_EQ(pick.GetPathNames(), c.paths);
    EXPECT_EQ(pick.GetPathName(), c.paths.front());
  }
  SetFileDialogHook(nullptr);
}

}  // namespace
