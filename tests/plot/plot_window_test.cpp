// SPDX-License-Identifier: GPL-3.0-or-later
// The plot window driven as a user drives it: opened from the receive
// area's context menu or its shortcut beside the main window, fed by a
// pseudo-terminal device printing three labelled series, read through its
// legend; pause holds the picture, export writes what was fed, hiding a
// series and the window's state are kept in the settings file.
#include "plot/plot_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/quilvane_dlg.h"
#include "platform/profile.h"
#include "plot/plot_canvas.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"

namespace fs = std::filesystem;

namespace {

const QString kPlotItem = u"绘图 (Ctrl+Shift+G)"_qs;

QString g_savePath;  // what the save dialog answers

QString AnswerSavePath(QWidget*, const QString&, const QString&) {
  return g_savePath;
}

class PlotWindowTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    std::string pattern = (fs::temp_directory_path() / "qv_plot_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    setenv("QUILVANE_SETTINGS_DIR", folder.c_str(), 1);
    plot::PlotWindow::s_pfnAskSavePath = &AnswerSavePath;
    Start();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    setenv("QUILVANE_SETTINGS_DIR", qvtest::SettingsFolder().c_str(), 1);
    fs::remove_all(folder);
  }

  void Start() {
    CreateWindow(device.SlavePath());
    dlg->ShowWindow(platform::SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
    QTest::mouseClick(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget(), Qt::LeftButton);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }
  void Restart() {
    DestroyWindow();  // saves the settings file
    Start();
  }
  std::u16string Key(std::u16string_view key) {
    return platform::GetProfileString(u"PLOT", key, u"(none)", 256,
                                      (folder / "Quilvan.ini").string());
  }

  // Chooses the plot item of the receive area's context menu by a click.
  void ChoosePlotItem() {
    auto* area = qobject_cast<QPlainTextEdit*>(dlg->GetDlgItem(res::IDC_EDIT_RECV)->GetWidget());
    QWidget* viewport = area->viewport();
    const QPoint at = viewport->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* plotAction = menu->actions().back();
    ASSERT_EQ(plotAction->text(), kPlotItem) << "the plot item comes last";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(plotAction).center());
    ASSERT_TRUE(qvtest::WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
  }
  plot::PlotWindow* Plot() { return dlg->m_plot.data(); }
  // Waits for the frame that shows the points received so far.
  void WaitForFrame() {
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !Plot()->FrameDue(); }));
  }

  // Writes `bytes` from the device and waits until the window received them.
  void Print(const std::string& bytes) {
    const int before = dlg->m_nRxCount;
    device.Write(bytes);
    ASSERT_TRUE(qvtest::WaitUntil(
        [&] { return dlg->m_nRxCount == before + static_cast<int>(bytes.size()); }));
  }
  // The legend's lines once they show `count` series.
  QStringList Legend(int count) {
    QListWidget* legend = Plot()->Legend();
    qvtest::WaitUntil([&] { return legend->count() == count; });
    QStringList lines;
    for (int i = 0; i < legend->count(); ++i) lines << legend->item(i)->text();
    return lines;
  }
  QStringList LegendShowing(const QStringList& expected) {
    qvtest::WaitUntil([&] { return Legend(static_cast<int>(expected.size())) == expected; });
    return Legend(static_cast<int>(expected.size()));
  }
  QPushButton* Button(const QString& text) {
    for (auto* button : Plot()->findChildren<QPushButton*>()) {
      if (button->text() == text) return button;
    }
    return nullptr;
  }

  qvtest::PseudoTerminal device;
  fs::path folder;
};

// Three labelled waves, their parts cut across writes and their order
// changing from line to line.
const std::string kThreeSeries =
    "sin:0 cos:1 saw:0\r\n"
    "cos:0.5 sin:0.5 saw:0.25\r\n"
    "saw:0.5 sin:1 co";

TEST_F(PlotWindowTest, ShowsThreeLabelledSeriesWithTheirLastValues) {
  ChoosePlotItem();
  ASSERT_NE(Plot(), nullptr);
  EXPECT_TRUE(Plot()->isVisible());
  // Beside the main window, which goes on receiving.
  EXPECT_GE(Plot()->frameGeometry().left(), dlg->GetWidget()->frameGeometry().right());
  Print(kThreeSeries);
  Print("s:0\r\n");  // ends "co": the label is whole across the writes
  EXPECT_EQ(LegendShowing({u"sin: 1"_qs, u"cos: 0"_qs, u"saw: 0.5"_qs}),
            QStringList({u"sin: 1"_qs, u"cos: 0"_qs, u"saw: 0.5"_qs}));
  // The receive area shows the text as before.
  EXPECT_TRUE(dlg->GetDlgItem(res::IDC_EDIT_RECV)->GetWindowText().find(u"saw:0.5") !=
              std::u16string::npos);
  // A screen reader reads the same through the legend's accessible interface.
  QAccessibleInterface* legend = QAccessible::queryAccessibleInterface(Plot()->Legend());
  ASSERT_NE(legend, nullptr);
  QStringList read;
  for (int i = 0; i < legend->childCount(); ++i) read << legend->child(i)->text(QAccessible::Name);
  EXPECT_EQ(read, QStringList({u"sin: 1"_qs, u"cos: 0"_qs, u"saw: 0.5"_qs}));
  // Each series is drawn in its colour, and no fourth one.
  WaitForFrame();
  const QImage picture = Plot()->Canvas()->grab().toImage();
  for (std::size_t s = 0; s < 4; ++s) {
    bool found = false;
    for (int y = 0; y < picture.height() && !found; ++y) {
      for (int x = 0; x < picture.width() && !found; ++x) {
        found = picture.pixelColor(x, y) == plot::SeriesColor(s);
      }
    }
    EXPECT_EQ(found, s < 3) << "series " << s;
  }
}

TEST_F(PlotWindowTest, TheShortcutOpensItAndClosingStopsThePlotting) {
  QWidget* area = dlg->GetDlgItem(res::IDC_EDIT_RECV)->GetWidget();
  // Ctrl+Shift+P belongs to the line strip's reset pulse.
  QTest::keyClick(area, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Plot() == nullptr || !Plot()->isVisible());
  QTest::keyClick(area, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_NE(Plot(), nullptr);
  ASSERT_TRUE(Plot()->isVisible());
  Print("1 2\n");
  EXPECT_EQ(LegendShowing({u"#1: 1"_qs, u"#2: 2"_qs}).size(), 2);
  Plot()->close();
  Print("3 4\n");
  EXPECT_TRUE(Plot()->Store().All().empty());
  EXPECT_EQ(Plot()->Legend()->count(), 0);
}

TEST_F(PlotWindowTest, PauseHoldsThePictureWhileCollectingAndResumeShowsIt) {
  ChoosePlotItem();
  Print("a:1 b:5\na:2 b:4\na:3 b:3\n");
  LegendShowing({u"a: 3"_qs, u"b: 3"_qs});
  WaitForFrame();
  const QImage before = Plot()->Canvas()->grab().toImage();
  QTest::mouseClick(Button(u"暂停"_qs), Qt::LeftButton);
  ASSERT_TRUE(Plot()->Paused());
  Print("a:50 b:-50\na:60 b:-60\n");
  QTest::qWait(150);
  EXPECT_EQ(Plot()->Canvas()->grab().toImage(), before);
  EXPECT_EQ(Legend(2), QStringList({u"a: 3"_qs, u"b: 3"_qs}));
  // Collected meanwhile.
  EXPECT_EQ(Plot()->Store().All()[0].points.Size(), 5U);
  QTest::mouseClick(Button(u"继续"_qs), Qt::LeftButton);
  EXPECT_EQ(LegendShowing({u"a: 60"_qs, u"b: -60"_qs}).size(), 2);
  WaitForFrame();
  EXPECT_NE(Plot()->Canvas()->grab().toImage(), before);
}

// While paused the line under the plot reads the held picture, even once
// the store has let go of every point in it.
TEST_F(PlotWindowTest, WhilePausedTheReadoutReadsTheHeldPicture) {
  ChoosePlotItem();
  Plot()->findChild<QSpinBox*>()->setValue(static_cast<int>(plot::kShortestWindow));
  std::string ones;
  for (std::size_t i = 0; i < plot::kShortestWindow; ++i) ones += "a:1\n";
  Print(ones);
  LegendShowing({u"a: 1"_qs});
  WaitForFrame();
  QTest::mouseClick(Button(u"暂停"_qs), Qt::LeftButton);
  std::string nines;
  for (std::size_t i = 0; i < plot::kShortestWindow + 10; ++i) nines += "a:9\n";
  Print(nines);
  ASSERT_EQ(Plot()->Store().All()[0].points.At(0).value, 9);
  plot::PlotCanvas* canvas = Plot()->Canvas();
  QLabel* readout = nullptr;
  for (auto* label : Plot()->findChildren<QLabel*>()) {
    if (label->accessibleName() == u"鼠标处数值"_qs) readout = label;
  }
  ASSERT_NE(readout, nullptr);
  QTest::mouseMove(canvas, canvas->rect().center());
  EXPECT_TRUE(qvtest::WaitUntil([&] { return !readout->text().isEmpty(); }));
  EXPECT_TRUE(readout->text().endsWith(u"a: 1"_qs)) << readout->text().toStdString();
  QTest::mouseClick(Button(u"继续"_qs), Qt::LeftButton);
  WaitForFrame();
  QTest::mouseMove(canvas, canvas->rect().center() + QPoint(1, 0));
  EXPECT_TRUE(qvtest::WaitUntil([&] { return readout->text().endsWith(u"a: 9"_qs); }))
      << readout->text().toStdString();
}

// The Y axis reads in round steps, not fifths of the autoscaled span.
TEST_F(PlotWindowTest, TheYAxisReadsInRoundSteps) {
  ChoosePlotItem();
  Print("a:1.3\na:9.87\n");
  LegendShowing({u"a: 9.87"_qs});
  const auto labels = [this] { return Plot()->Canvas()->YLabels().join(u' ').toStdString(); };
  qvtest::WaitUntil([&] { return labels() == "2 4 6 8 10"; });
  EXPECT_EQ(labels(), "2 4 6 8 10");
}

TEST_F(PlotWindowTest, ExportWritesTheCsvThatWasFedAndAPicture) {
  ChoosePlotItem();
  Print(kThreeSeries);
  Print("s:1\nsin:0 cos:-1 saw:0.75\n");
  LegendShowing({u"sin: 0"_qs, u"cos: -1"_qs, u"saw: 0.75"_qs});
  g_savePath = QString::fromStdString((folder / "fed.csv").string());
  QTest::mouseClick(Button(u"导出CSV…"_qs), Qt::LeftButton);
  const std::string csv = qvtest::ReadWholeFile((folder / "fed.csv").string());
  // The seconds depend on when lines came: compare the other columns.
  std::string withoutSeconds;
  size_t start = 0;
  while (start < csv.size()) {
    const size_t end = csv.find('\n', start);
    const std::string line = csv.substr(start, end - start);
    const size_t first = line.find(',');
    const size_t second = line.find(',', first + 1);
    withoutSeconds += line.substr(0, first) + line.substr(second) + "\n";
    start = end + 1;
  }
  EXPECT_EQ(withoutSeconds,
            "sample,sin,cos,saw\n"
            "0,0,1,0\n"
            "1,0.5,0.5,0.25\n"
            "2,1,1,0.5\n"  // "co" + "s:1", joined across the writes
            "3,0,-1,0.75\n")
      << csv;
  g_savePath = QString::fromStdString((folder / "plot.png").string());
  QTest::mouseClick(Button(u"导出PNG…"_qs), Qt::LeftButton);
  QImage picture;
  ASSERT_TRUE(picture.load(g_savePath));
  EXPECT_EQ(picture.size(), Plot()->Canvas()->size() * Plot()->Canvas()->devicePixelRatioF());
}

TEST_F(PlotWindowTest, TheStateIsKeptOnlyOnceChangedAndComesBack) {
  Restart();
  EXPECT_EQ(Key(u"OPEN"), u"(none)");
  ChoosePlotItem();
  Print("a:1 b:2\n");
  LegendShowing({u"a: 1"_qs, u"b: 2"_qs});
  // Hide b by its check, and keep 500 points.
  QListWidget* legend = Plot()->Legend();
  QListWidgetItem* b = legend->item(1);
  const QRect row = legend->visualItemRect(b);
  QTest::mouseClick(legend->viewport(), Qt::LeftButton, {},
                    QPoint(row.left() + 10, row.center().y()));
  if (b->checkState() == Qt::Checked)
    b->setCheckState(Qt::Unchecked);  // a style without a box there
  auto* length = Plot()->findChild<QSpinBox*>();
  length->setValue(500);
  Restart();
  EXPECT_EQ(Key(u"OPEN"), u"1");
  EXPECT_EQ(Key(u"HIDDEN"), u"b");
  EXPECT_EQ(Key(u"WINDOW_LENGTH"), u"500");
  ASSERT_NE(Plot(), nullptr);
  EXPECT_TRUE(Plot()->isVisible());
  EXPECT_EQ(Plot()->Options().windowLength, 500U);
  Print("a:3 b:4\n");
  LegendShowing({u"a: 3"_qs, u"b: 4"_qs});
  EXPECT_EQ(Plot()->Legend()->item(1)->checkState(), Qt::Unchecked);
  Plot()->close();
  Restart();
  EXPECT_EQ(Key(u"OPEN"), u"0");
  EXPECT_EQ(Plot(), nullptr);
}

TEST_F(PlotWindowTest, FramesStayAtMostThirtyASecond) {
  ChoosePlotItem();
  const std::int64_t before = Plot()->Canvas()->Frames();
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 100; ++i) {
    Print("x:" + std::to_string(i) + " y:" + std::to_string(-i) + "\n");
    QTest::qWait(5);
  }
  const double seconds = clock.elapsed() / 1000.0;
  const std::int64_t frames = Plot()->Canvas()->Frames() - before;
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, static_cast<std::int64_t>(seconds * plot::kFramesPerSecond) + 2)
      << frames << " frames in " << seconds << " s";
}

}  // namespace
