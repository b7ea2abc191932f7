// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "plot/plot_canvas.h"

namespace plot {

namespace {

// Runs the plot window. Received bytes pass through the line joiner and the parser into the store,
// and a single-shot timer gathers the changes into one paced frame, which draws the canvas and,
// less often, refreshes the legend. The canvas reads the store and m_options by reference, so a
// control's handler only writes the option and has the canvas draw again. Pausing freezes the
// picture while the store goes on filling; closing empties the store but keeps the options.
QString AskSavePath(QWidget* parent, const QString& caption, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

// The CPU time this thread has used: what a frame costs, its system calls
// to the display server included.
double ThreadCpuSeconds() {
  timespec now{};
  // Time spent waiting is not counted, unlike with a wall clock. The clock belongs to the calling
  // thread, so only two readings from the same thread may be subtracted.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The legend's swatch for a series.
QIcon Swatch(std::size_t index) {
  QPixmap swatch(12, 12);
  swatch.fill(SeriesColor(index));
  return QIcon(swatch);
}

}  // namespace

// Both exports ask through this pointer, and a replacement must return an empty path to cancel.
QString (*PlotWindow::s_pfnAskSavePath)(QWidget*, const QString&, const QString&) = &AskSavePath;

PlotWindow::PlotWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_store(m_options.windowLength) {
  setWindowTitle(QStringLiteral("绘图"));
  // Closing only hides the window, so the options, the controls and its place are still there for
  // the next OpenBeside.
  setAttribute(Qt::WA_DeleteOnClose, false);
  BuildControls();
  resize(760, 440);
}

PlotWindow::~PlotWindow() = default;

void PlotWindow::BuildControls() {
  m_canvas = new PlotCanvas(m_store, m_options, this);
  m_canvas->setAccessibleName(QStringLiteral("曲线"));
  // m_readout is created further down; the lambda reads the member when the mouse moves, by which
  // time it is set.
  m_canvas->OnReadout([this](const QString& text) { m_readout->setText(text); });

  m_legend = new QListWidget(this);
  m_legend->setAccessibleName(QStringLiteral("图例"));
  m_legend->setMinimumWidth(150);
  connect(m_legend, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { OnLegendItemChanged(item); });

  m_windowLength = new QSpinBox(this);
  // The range comes before the connect: it may move the box's value, and the handler would then
  // reach ScheduleFrame while m_frameTimer is still null.
  m_windowLength->setRange(static_cast<int>(kShortestWindow), static_cast<int>(kLongestWindow));
  m_windowLength->setSingleStep(100);
  m_windowLength->setAccessibleName(QStringLiteral("窗口点数"));
  m_windowLength->setToolTip(QStringLiteral("每条曲线保留的最近点数（50～100000）"));
  connect(m_windowLength, &QSpinBox::valueChanged, this, [this](int length) {
    m_options.windowLength = static_cast<std::size_t>(length);
    m_store.SetWindowLength(m_options.windowLength);
    ScheduleFrame();
  });

  m_autoscale = new QCheckBox(QStringLiteral("自动缩放"), this);
  m_yMin = new QDoubleSpinBox(this);
  m_yMax = new QDoubleSpinBox(this);
  for (QDoubleSpinBox* box : {m_yMin, m_yMax}) {
    box->setRange(-kLargestValue, kLargestValue);
    box->setDecimals(3);
    // The range's width would size the box for thirty digits.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-000000.000")) + 40);
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { OnYRangeChanged(); });
  }
  m_yMin->setAccessibleName(QStringLiteral("Y最小值"));
  m_yMax->setAccessibleName(QStringLiteral("Y最大值"));
  connect(m_autoscale, &QCheckBox::toggled, this, [this](bool on) {
    m_options.autoscale = on;
    m_yMin->setEnabled(!on);
    m_yMax->setEnabled(!on);
    ScheduleFrame();
  });

  m_xAxis = new QComboBox(this);
  // The first item moves the index from -1 to 0, so the items too are added before the connect.
  m_xAxis->addItem(QStringLiteral("X：采样序号"));
  m_xAxis->addItem(QStringLiteral("X：时间（秒）"));
  m_xAxis->setAccessibleName(QStringLiteral("X轴"));
  connect(m_xAxis, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_options.xAxis = index == 1 ? XAxis::kSeconds : XAxis::kSample;
    ScheduleFrame();
  });

  m_pause = new QPushButton(QStringLiteral("暂停"), this);
  connect(m_pause, &QPushButton::clicked, this, [this] { OnPause(); });
  auto* clear = new QPushButton(QStringLiteral("清除"), this);
  connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
  auto* csv = new QPushButton(QStringLiteral("导出CSV…"), this);
  connect(csv, &QPushButton::clicked, this, [this] { ExportCsv(); });
  auto* png = new QPushButton(QStringLiteral("导出PNG…"), this);
  connect(png, &QPushButton::clicked, this, [this] { ExportPng(); });

  auto* controls = new QHBoxLayout;
  controls->addWidget(new QLabel(QStringLiteral("点数"), this));
  controls->addWidget(m_windowLength);
  controls->addWidget(m_autoscale);
  controls->addWidget(new QLabel(QStringLiteral("Y"), this));
  controls->addWidget(m_yMin);
  controls->addWidget(new QLabel(QStringLiteral("～"), this));
  controls->addWidget(m_yMax);
  controls->addWidget(m_xAxis);
  controls->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_pause);
  buttons->addWidget(clear);
  buttons->addWidget(csv);
  buttons->addWidget(png);
  buttons->addStretch();

  m_readout = new QLabel(this);
  m_readout->setAccessibleName(QStringLiteral("鼠标处数值"));
  m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_readout->setMinimumHeight(m_readout->fontMetrics().height());

  auto* split = new QSplitter(this);
  split->addWidget(m_canvas);
  split->addWidget(m_legend);
  split->setStretchFactor(0, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addLayout(buttons);
  layout->addWidget(split, 1);
  layout->addWidget(m_readout);

  // A frame when points came, as soon as the pace allows (ScheduleFrame).
  m_frameTimer = new QTimer(this);
  m_frameTimer->setSingleShot(true);
  connect(m_frameTimer, &QTimer::timeout, this, [this] { ShowFrame(); });
  m_legendTimer = new QTimer(this);
  m_legendTimer->setSingleShot(true);
  m_legendTimer->setInterval(kLegendPeriodMs);
  // The last values once points stop coming; while they come, the frames
  // show them with their own flush.
  connect(m_legendTimer, &QTimer::timeout, this, [this] {
    // A waiting frame either refreshes the legend itself or starts this timer again, so skipping
    // here loses no value.
    if (!m_bPaused && !m_frameTimer->isActive()) UpdateLegend();
  });
  // This comes last because setting the controls runs their handlers, which need m_frameTimer.
  ShowOptions();
}

void PlotWindow::SetOptions(const PlotOptions& options) {
  m_options = options;
  // Clamped to the same limits as the spin box, so the store, the box and m_options agree on one
  // length.
  m_options.windowLength = std::clamp(options.windowLength, kShortestWindow, kLongestWindow);
  m_store.SetWindowLength(m_options.windowLength);
  ShowOptions();
}

void PlotWindow::ShowOptions() {
  // The controls' signals would write back what they are given.
  const PlotOptions options = m_options;
  m_windowLength->setValue(static_cast<int>(options.windowLength));
  // The handler stores both boxes at once: setting the minimum also writes the maximum box's old
  // value into m_options. The next line must therefore read the copy.
  m_yMin->setValue(options.yMin);
  m_yMax->setValue(options.yMax);
  m_autoscale->setChecked(options.autoscale);
  // toggled comes only when the check changes, so the boxes are set here as well for a check that
  // was already right.
  m_yMin->setEnabled(!options.autoscale);
  m_yMax->setEnabled(!options.autoscale);
  m_xAxis->setCurrentIndex(options.xAxis == XAxis::kSeconds ? 1 : 0);
  // Undoes what the handlers wrote. It also keeps the digits the boxes round away: a minimum of
  // 0.12345 shows as 0.123 but stays 0.12345 here until a Y box is changed.
  m_options = options;
}

PlotOptions PlotWindow::Options() const {
  PlotOptions options = m_options;
  // m_options.open is not kept up to date as the window opens and closes, so it is read from the
  // window. Qt counts a minimized window as visible.
  options.open = isVisible();
  return options;
}

void PlotWindow::OpenBeside(QWidget* mainWindow) {
  // Later openings leave the window where the user put it. A null `mainWindow` does not use up the
  // one placement.
  if (!m_bPlacedOnce && mainWindow != nullptr) {
    m_bPlacedOnce = true;
    const QRect frame = mainWindow->frameGeometry();
    move(frame.right() + 8, frame.top());
  }
  show();
  raise();
  activateWindow();
  ScheduleFrame();
}

void PlotWindow::Receive(std::string_view bytes, platform::CodePage page) {
  // Bytes that come while the window is closed are dropped, not queued, so the first line after
  // opening may be only the tail of one.
  if (!isVisible()) return;
  // Taken once per call: all lines completed by the same bytes get the same time, and only their
  // sample tells them apart.
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  bool changed = false;
  m_joiner.Feed(bytes, page, [&](std::u16string_view line) {
    const ParsedLine parsed = ParseLine(line);
    // Lines without numbers or names leave the store alone and cause no frame.
    if (parsed.values.empty() && parsed.names.empty()) return;
    m_store.Add(parsed, now);
    changed = true;
  });
  if (changed) ScheduleFrame();
}

void PlotWindow::ScheduleFrame() {
  // One waiting shot serves every change made before it fires: fifty calls in between still cost
  // one frame.
  if (m_frameTimer->isActive()) return;
  // Rounded up, as the timer counts whole milliseconds: with 12.3 ms left, a wait of 12 would end
  // before m_nextFrameAt.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_nextFrameAt -
                                                                 std::chrono::steady_clock::now());
  m_frameTimer->start(std::max<int>(0, static_cast<int>(wait.count())));
}

bool PlotWindow::FrameDue() const {
  return m_frameTimer->isActive();
}

void PlotWindow::ShowFrame() {
  // A frame that falls due while paused is dropped; OnPause draws one on resuming, with the points
  // and options of that moment.
  if (m_bPaused) return;
  const auto start = std::chrono::steady_clock::now();
  const double cpuBefore = ThreadCpuSeconds();
  // The legend's values change at a pace the eye can read; laying out its
  // rows at every frame would cost about as much as the curves. A new
  // series shows at once. Changed here, the rows go out with the frame.
  if (m_legend->count() != static_cast<int>(m_store.All().size()) ||
      start - m_legendShownAt >= std::chrono::milliseconds(kLegendPeriodMs)) {
    UpdateLegend();
  } else {
    // Starting a running timer begins its wait again, so it runs out kLegendPeriodMs after the
    // last frame that left the legend alone.
    m_legendTimer->start();
  }
  // Marks the picture stale; repaint alone would show the previous one again.
  m_canvas->Redraw();
  // Drawn and sent now, so the frame's whole cost is measured.
  m_canvas->repaint();
  const double seconds = m_pacer.Period(ThreadCpuSeconds() - cpuBefore);
  // Counted from the frame's start, so drawing is part of the period: with a period of 100 ms and
  // 8 ms spent drawing, 92 ms are left to wait.
  m_nextFrameAt = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
}

void PlotWindow::UpdateLegend() {
  m_legendShownAt = std::chrono::steady_clock::now();
  // The changes below emit itemChanged, which OnLegendItemChanged would take for the user's. A new
  // row has no check state yet and reads as unchecked, so its series would land among the hidden
  // ones.
  m_bUpdatingLegend = true;
  const std::vector<Series>& all = m_store.All();
  // Rows match series by index, so surplus rows go from the end. takeItem hands the row over, and
  // it must be deleted here.
  while (m_legend->count() > static_cast<int>(all.size()))
    delete m_legend->takeItem(m_legend->count() - 1);
  for (std::size_t s = 0; s < all.size(); ++s) {
    const Series& series = all[s];
    QListWidgetItem* item = m_legend->item(static_cast<int>(s));
    if (item == nullptr) {
      // Giving the list to the constructor appends the row and makes the list its owner. Since `s`
      // rises by one, the new row lands at index `s`, and its swatch has the colour the canvas
      // uses for that series.
      item = new QListWidgetItem(Swatch(s), QString(), m_legend);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    const QString name = QString::fromStdU16String(series.name);
    QString text = name;
    if (series.points.Size() > 0) {
      text +=
          QStringLiteral(": ") + QString::fromStdString(FormatValue(series.points.Newest().value));
    }
    // Set only when different, so an unchanged row causes no new layout.
    if (item->text() != text) item->setText(text);
    // The text also carries the value, as in "temp: 21.5", so the bare name is kept apart for
    // OnLegendItemChanged.
    item->setData(Qt::UserRole, name);
    const bool hidden = std::find(m_options.hidden.begin(), m_options.hidden.end(), series.name) !=
                        m_options.hidden.end();
    const Qt::CheckState state = hidden ? Qt::Unchecked : Qt::Checked;
    if (item->checkState() != state) item->setCheckState(state);
  }
  m_bUpdatingLegend = false;
}

void PlotWindow::OnLegendItemChanged(QListWidgetItem* item) {
  if (m_bUpdatingLegend) return;
  const std::u16string name = item->data(Qt::UserRole).toString().toStdU16String();
  std::vector<std::u16string>& hidden = m_options.hidden;
  // Removed first in either case, so a name stands in the list at most once however often the row
  // reports a change. Series are hidden by name, so the choice outlives a clear.
  hidden.erase(std::remove(hidden.begin(), hidden.end(), name), hidden.end());
  if (item->checkState() == Qt::Unchecked) hidden.push_back(name);
  // A change the user made shows at once, paused or not.
  m_canvas->RedrawShown();
}

void PlotWindow::OnPause() {
  m_bPaused = !m_bPaused;
  m_canvas->SetHeld(m_bPaused);
  m_pause->setText(m_bPaused ? QStringLiteral("继续") : QStringLiteral("暂停"));
  // Only after SetHeld(false): while held, the canvas ignores Redraw.
  if (!m_bPaused) ShowFrame();
}

void PlotWindow::OnClear() {
  m_store.Clear();
  m_joiner.Reset();
  // The time axis starts again from zero along with the emptied store.
  m_start = std::chrono::steady_clock::now();
  m_legend->clear();
  m_readout->clear();
  // Shown at once, paused or not.
  m_canvas->SetHeld(false);
  // SetHeld copies the store only on going from not held to held. Releasing first and holding
  // again replaces the old copy with one of the cleared store; without that, a paused plot would
  // keep showing the old points.
  m_canvas->SetHeld(m_bPaused);
  m_canvas->RedrawShown();
}

void PlotWindow::OnYRangeChanged() {
  // Both ends are read whichever box changed, as the two share this handler.
  m_options.yMin = m_yMin->value();
  m_options.yMax = m_yMax->value();
  ScheduleFrame();
}

void PlotWindow::ExportCsv() {
  const QString path =
      s_pfnAskSavePath(this, QStringLiteral("导出CSV"), QStringLiteral("CSV 文件 (*.csv)"));
  if (path.isEmpty()) return;
  QFile file(path);
  // Written from the store, not from the picture: an export while paused also has the points that
  // came since the pause.
  const std::string csv = StoreCsv(m_store);
  // An existing file is replaced. The write is tried only once the file is open, and fewer bytes
  // taken than offered counts as a failure too.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size())) {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("无法写入文件：") + path);
  }
}

void PlotWindow::ExportPng() {
  const QString path =
      s_pfnAskSavePath(this, QStringLiteral("导出PNG"), QStringLiteral("PNG 图片 (*.png)"));
  if (path.isEmpty()) return;
  // Takes the canvas as it is painted, so while paused the image shows the held points, and the
  // dashed mouse line is in it if one is drawn.
  if (!m_canvas->grab().save(path, "PNG")) {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("无法写入文件：") + path);
  }
}

void PlotWindow::closeEvent(QCloseEvent* event) {
  // Closing stops the plotting: what was kept is let go.
  m_frameTimer->stop();
  m_legendTimer->stop();
  m_store.Clear();
  m_joiner.Reset();
  m_legend->clear();
  m_readout->clear();
  // OnPause toggles, hence the check. It runs after the store is cleared, lets go of the held copy
  // and puts the button back, so the window opens again unpaused.
  if (m_bPaused) OnPause();
  event->accept();
}

void AddPlotShortcut(QWidget* window, std::function<void()> open) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), window);
  // Works whichever widget of the window has the focus, but not from the program's other windows.
  shortcut->setContext(Qt::WindowShortcut);
  // `window` owns the shortcut and is also the connection's context, so `open` is not called once
  // the window is gone.
  QObject::connect(shortcut, &QShortcut::activated, window, std::move(open));
}

}  // namespace plot
