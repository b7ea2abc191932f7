// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/transfer_progress_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace files {

namespace {

using Pause = transfer::RawSendOptions::Pause;

// The pause choices in the order the combo lists them.
constexpr struct {
  // ShowRunning aside, the options code treats a combo index and a position in this array as the
  // same thing. Pause::kNone has to stay first, because an index above 0 is what enables the pause
  // length.
  Pause pause;
  const char16_t* caption;
} kPauseChoices[] = {
    {Pause::kNone, u"不延时"},
    {Pause::kPerLine, u"每行后延时"},
    {Pause::kPerCharacter, u"每字符后延时"},
};

// The C locale makes the digits look the same whatever the user's regional settings are.
QString Bytes(uint64_t count) {
  return QLocale::c().toString(static_cast<qulonglong>(count));
}

}  // namespace

QString FormatTimeLeft(double seconds) {
  // ShowReport passes -1 for an unknown time. NaN and infinity are caught here too, as converting
  // them to an integer below would be undefined.
  if (!std::isfinite(seconds) || seconds < 0) return QStringLiteral("--");
  // Rounding up keeps "0:00" for when nothing is left: 0.3 seconds shows as "0:01".
  const auto whole = static_cast<long long>(std::ceil(seconds));
  // For 3665 seconds h is 1, m is 61 % 60 = 1 and s is 5, which gives "1:01:05".
  const long long h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
  if (h > 0) return QString::asprintf("%lld:%02lld:%02lld", h, m, s);
  return QString::asprintf("%lld:%02lld", m, s);
}

// Builds the widgets of all phases at once, so the pointers the accessors return are set from the
// start; later calls only show, hide and fill them. Qt::Window makes this a window of its own
// although mainWindow owns it.
TransferProgressWindow::TransferProgressWindow(QWidget* mainWindow, const QString& caption,
                                               Direction direction)
    : QWidget(mainWindow, Qt::Window) {
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  m_file = new QLabel(this);
  m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_file);
  m_bar = new QProgressBar(this);
  // The bar counts in thousandths of the file, so its int range holds for a file of any size.
  m_bar->setRange(0, 1000);
  m_bar->setValue(0);
  layout->addWidget(m_bar);

  auto* figures = new QFormLayout;
  m_bytes = new QLabel(QStringLiteral("0"), this);
  m_rate = new QLabel(QStringLiteral("--"), this);
  m_timeLeft = new QLabel(QStringLiteral("--"), this);
  m_errors = new QLabel(QStringLiteral("0"), this);
  figures->addRow(QString::fromUtf16(direction == Direction::kSend ? u"已发送：" : u"已接收："),
                  m_bytes);
  figures->addRow(QString::fromUtf16(u"速率："), m_rate);
  figures->addRow(QString::fromUtf16(u"剩余时间："), m_timeLeft);
  figures->addRow(QString::fromUtf16(u"错误/重试："), m_errors);
  layout->addLayout(figures);

  // One container for both option groups and the start button, so SetOptionsShown can switch them
  // together.
  m_options = new QWidget(this);
  auto* options = new QVBoxLayout(m_options);
  options->setContentsMargins(0, 0, 0, 0);
  m_pauseRow = new QWidget(m_options);
  auto* pause = new QHBoxLayout(m_pauseRow);
  pause->setContentsMargins(0, 0, 0, 0);
  m_pauseChoice = new QComboBox(m_pauseRow);
  for (const auto& choice : kPauseChoices)
    m_pauseChoice->addItem(QString::fromUtf16(choice.caption));
  m_pauseMs = new QSpinBox(m_pauseRow);
  m_pauseMs->setRange(1, 10000);
  m_pauseMs->setSuffix(QStringLiteral(" ms"));
  m_pauseMs->setValue(10);
  pause->addWidget(m_pauseChoice);
  pause->addWidget(m_pauseMs);
  pause->addStretch();
  // The signal comes only when the index changes, and the first item was selected before this
  // connection. OfferRawSendOptions therefore sets the enabled state itself as well.
  connect(m_pauseChoice, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_pauseMs->setEnabled(index > 0); });
  options->addWidget(m_pauseRow);

  m_protocolRows = new QWidget(m_options);
  auto* protocol = new QFormLayout(m_protocolRows);
  protocol->setContentsMargins(0, 0, 0, 0);
  m_blockSize = new QComboBox(m_protocolRows);
  m_blockSize->addItems({QString::fromUtf16(u"128 字节"), QString::fromUtf16(u"1K 字节")});
  m_check = new QComboBox(m_protocolRows);
  m_check->addItems(
      {QString::fromUtf16(u"先 CRC，不行改校验和"), QString::fromUtf16(u"只用校验和")});
  m_retries = new QSpinBox(m_protocolRows);
  m_retries->setRange(1, 99);
  m_retries->setValue(10);
  protocol->addRow(QString::fromUtf16(u"块大小："), m_blockSize);
  protocol->addRow(QString::fromUtf16(u"校验："), m_check);
  protocol->addRow(QString::fromUtf16(u"最多重试："), m_retries);
  options->addWidget(m_protocolRows);

  auto* startRow = new QHBoxLayout;
  startRow->addStretch();
  m_start = new QPushButton(QString::fromUtf16(u"开始"), m_options);
  startRow->addWidget(m_start);
  options->addLayout(startRow);
  layout->addWidget(m_options);
  m_options->hide();

  m_outcome = new QLabel(this);
  m_outcome->setWordWrap(true);
  layout->addWidget(m_outcome);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  m_button = new QPushButton(QString::fromUtf16(u"取消"), this);
  buttons->addWidget(m_button);
  layout->addLayout(buttons);
  connect(m_button, &QPushButton::clicked, this, [this] { OnButton(); });
  setMinimumWidth(380);
}

void TransferProgressWindow::OfferRawSendOptions(
    const QString& fileName, uint64_t size, transfer::RawSendOptions initial,
    std::function<void(transfer::RawSendOptions)> start) {
  m_file->setText(fileName);
  m_bytes->setText(QStringLiteral("0 / %1").arg(Bytes(size)));
  // Finds the combo index for the initial pause; if none matches, the current selection stays.
  for (int i = 0; i < static_cast<int>(std::size(kPauseChoices)); ++i) {
    if (kPauseChoices[i].pause == initial.pause) m_pauseChoice->setCurrentIndex(i);
  }
  m_pauseMs->setEnabled(m_pauseChoice->currentIndex() > 0);
  m_protocolRows->hide();
  // A length of zero leaves the default of 10 ms in place. The spin box clamps to its range, so
  // 20000 would become 10000.
  if (initial.pauseLength.count() > 0)
    m_pauseMs->setValue(static_cast<int>(initial.pauseLength.count()));
  // Each call adds another connection to the start button, so a window is to be offered options
  // once. The click only reports the choice; the options stay visible until ShowRunning or
  // ShowOutcome hides them.
  connect(m_start, &QPushButton::clicked, this, [this, initial, start = std::move(start)] {
    // Starting from a copy of initial carries over whatever the window has no control for.
    transfer::RawSendOptions chosen = initial;
    chosen.pause = kPauseChoices[m_pauseChoice->currentIndex()].pause;
    chosen.pauseLength = std::chrono::milliseconds(m_pauseMs->value());
    start(chosen);
  });
  SetOptionsShown(true);
}

void TransferProgressWindow::OfferProtocolOptions(const QString& what, Offer offer,
                                                  ProtocolOptions initial,
                                                  std::function<void(ProtocolOptions)> start) {
  m_file->setText(what);
  m_pauseRow->hide();
  // Index 1 stands for 1K blocks here and for checksum only in the next combo; the start handler
  // reads them back the same way, so the item order in the constructor matters.
  m_blockSize->setCurrentIndex(initial.longBlocks ? 1 : 0);
  m_check->setCurrentIndex(initial.checksumOnly ? 1 : 0);
  m_retries->setValue(initial.retries);
  auto* form = static_cast<QFormLayout*>(m_protocolRows->layout());
  // Hiding the row takes its caption along with the field. With Offer::kRetriesOnly both rows go
  // and only the retry count remains.
  form->setRowVisible(m_blockSize, offer == Offer::kBlockSize);
  form->setRowVisible(m_check, offer == Offer::kCheck);
  connect(m_start, &QPushButton::clicked, this, [this, initial, start = std::move(start)] {
    ProtocolOptions chosen = initial;
    chosen.longBlocks = m_blockSize->currentIndex() == 1;
    chosen.checksumOnly = m_check->currentIndex() == 1;
    chosen.retries = m_retries->value();
    start(chosen);
  });
  SetOptionsShown(true);
}

void TransferProgressWindow::ShowRunning(const QString& fileName) {
  // An empty name keeps the text that an Offer call put there.
  if (!fileName.isEmpty()) m_file->setText(fileName);
  SetOptionsShown(false);
  // From here until ShowOutcome, closeEvent refuses to close the window and asks for a cancel
  // instead.
  m_running = true;
}

void TransferProgressWindow::SetOptionsShown(bool shown) {
  m_options->setVisible(shown);
  if (shown) m_start->setFocus();
}

void TransferProgressWindow::ShowReport(const JobReport& report) {
  const transfer::Progress& p = report.progress;
  if (!p.fileName.empty()) {
    QString file = QString::fromStdString(p.fileName);
    if (m_batch && p.fileNumber > 0) {
      file += m_fileCount > 0
                  ? QString::fromUtf16(u"（第 %1 个，共 %2 个）").arg(p.fileNumber).arg(m_fileCount)
                  : QString::fromUtf16(u"（第 %1 个）").arg(p.fileNumber);
    }
    m_file->setText(file);
  }
  const QString done = Bytes(p.fileDone);
  m_bytes->setText(p.fileSize > 0 ? QStringLiteral("%1 / %2").arg(done, Bytes(p.fileSize)) : done);
  if (p.fileSize > 0) {
    // Sets the range again because an earlier report without a size may have left the bar busy.
    // With 512 of 2048 bytes done the value is 250; working in double avoids overflow in the
    // multiplication.
    m_bar->setRange(0, 1000);
    m_bar->setValue(static_cast<int>(1000.0 * static_cast<double>(p.fileDone) /
                                     static_cast<double>(p.fileSize)));
  } else {
    m_bar->setRange(0, 0);  // an XMODEM receive knows no size: a busy bar
  }
  // Below 0.2 seconds the rate counts as unknown, which also rules out a division by zero.
  const double rate = report.seconds > 0.2 ? static_cast<double>(p.fileDone) / report.seconds : 0;
  m_rate->setText(rate > 0 ? QString::fromUtf16(u"%1 字节/秒").arg(static_cast<qulonglong>(rate))
                           : QStringLiteral("--"));
  // The size check keeps the unsigned subtraction from wrapping when more bytes arrived than
  // announced. With 3000 of 9000 bytes done in 2 seconds, the rate is 1500 and 4 seconds are left.
  const double left = rate > 0 && p.fileSize >= p.fileDone
                          ? static_cast<double>(p.fileSize - p.fileDone) / rate
                          : -1;
  m_timeLeft->setText(p.fileSize > 0 ? FormatTimeLeft(left) : QStringLiteral("--"));
  m_errors->setText(QString::number(p.errors));
}

void TransferProgressWindow::ShowOutcome(const QString& text) {
  // Clearing this lets closeEvent accept a close again, and m_ended turns the button from
  // cancelling to closing.
  m_running = false;
  m_ended = true;
  SetOptionsShown(false);
  // A range of 0 to 0 would go on showing a busy bar after the end.
  if (m_bar->maximum() == 0) m_bar->setRange(0, 1000);
  m_timeLeft->setText(QStringLiteral("--"));
  m_outcome->setText(text);
  m_button->setText(QString::fromUtf16(u"关闭"));
}

void TransferProgressWindow::OnButton() {
  if (m_ended) {
    close();
    return;
  }
  if (m_cancel) m_cancel();
  if (!m_running) close();  // nothing started: nothing to wait for
}

void TransferProgressWindow::closeEvent(QCloseEvent* event) {
  // Closing a running transfer's window cancels it; the window goes once
  // the transfer has said goodbye.
  if (m_running) {
    if (m_cancel) m_cancel();
    // Ignoring the event also keeps WA_DeleteOnClose from deleting the window while reports can
    // still arrive.
    event->ignore();
    return;
  }
  if (!m_ended && m_cancel) m_cancel();
  // Once accepted, the window deletes itself, so pointers to it or its widgets no longer hold.
  event->accept();
}

}  // namespace files
