// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plot window: a window of its own beside the main window, not modal,
// that plots the numbers in the bytes the main window receives. It holds
// the last N points per series (plot/series_store.h), draws at most
// kFramesPerSecond frames a second, fewer where frames are dear
// (plot/frame_pacer.h), and offers the window length, autoscale
// or a fixed Y range, the X axis by sample or by time, pause, clear, a
// legend with a check and the last value per series, and export as CSV and
// PNG. Closing it stops the plotting and lets go of what it kept.
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "plot/frame_pacer.h"
#include "plot/line_parser.h"
#include "plot/plot_options.h"
#include "plot/series_store.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTimer;

namespace plot {

class PlotCanvas;

inline constexpr int kFramesPerSecond = 30;
// However dear frames are, the curves still move this often a second.
inline constexpr int kSlowestFramesPerSecond = 4;
// The share of a core the frames may take, the display server's round
// trips included: a fifth to a quarter of the program's own with the
// receive area busy (4-6 % of a core), so the values' parsing and Qt's
// X event thread fit beside it within half.
inline constexpr double kFrameCpuShare = 0.01;

class PlotWindow : public QWidget {
 public:
  // Asks where to save a file of `kind` ("CSV", "PNG"); empty: cancelled.
  // Tests replace it.
  static QString (*s_pfnAskSavePath)(QWidget* parent, const QString& caption,
                                     const QString& filter);

  explicit PlotWindow(QWidget* parent = nullptr);
  ~PlotWindow() override;

  // The options the settings file kept; shown once the window opens.
  void SetOptions(const PlotOptions& options);
  // The options as they are now, `open` included.
  PlotOptions Options() const;
  // Opens beside `mainWindow` (the first time) or raises it.
  void OpenBeside(QWidget* mainWindow);
  // Bytes the main window received, in the code page its text is in.
  void Receive(std::string_view bytes, platform::CodePage page);

  const SeriesStore& Store() const { return m_store; }
  PlotCanvas* Canvas() const { return m_canvas; }
  QListWidget* Legend() const { return m_legend; }
  bool Paused() const { return m_bPaused; }
  // A frame waits to be drawn for points that came.
  bool FrameDue() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void ShowOptions();
  void ScheduleFrame();
  void ShowFrame();
  void UpdateLegend();
  void OnLegendItemChanged(QListWidgetItem* item);
  void OnPause();
  void OnClear();
  void OnYRangeChanged();
  void ExportCsv();
  void ExportPng();

  PlotOptions m_options;
  SeriesStore m_store;
  LineJoiner m_joiner;
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
  static constexpr int kLegendPeriodMs = 200;
  FramePacer m_pacer{kFramesPerSecond, kSlowestFramesPerSecond, kFrameCpuShare};
  std::chrono::steady_clock::time_point m_nextFrameAt;
  std::chrono::steady_clock::time_point m_legendShownAt;
  bool m_bPaused = false;
  bool m_bPlacedOnce = false;
  bool m_bUpdatingLegend = false;
  PlotCanvas* m_canvas = nullptr;
  QListWidget* m_legend = nullptr;
  QLabel* m_readout = nullptr;
  QSpinBox* m_windowLength = nullptr;
  QCheckBox* m_autoscale = nullptr;
  QDoubleSpinBox* m_yMin = nullptr;
  QDoubleSpinBox* m_yMax = nullptr;
  QComboBox* m_xAxis = nullptr;
  QPushButton* m_pause = nullptr;
  QTimer* m_frameTimer = nullptr;
  QTimer* m_legendTimer = nullptr;
};

// Ctrl+Shift+G anywhere in `window` calls `open` (Ctrl+Shift+P is the line
// strip's reset pulse).
void AddPlotShortcut(QWidget* window, std::function<void()> open);

}  // namespace plot
